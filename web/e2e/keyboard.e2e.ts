import {
  addButton,
  addRegisters,
  calculateButton,
  enterRegisters,
  expect,
  registerField,
  removeButton,
  resetButton,
  resultsArea,
  test,
} from "./fixtures";
import type { Page } from "@playwright/test";

test.beforeEach(async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();
});

test("every control has its Portuguese name", async ({ page }) => {
  await addRegisters(page, 2);
  const names = ["Adicionar memória", "Calcular memórias", "Reiniciar", "Remover Memória 0", "Remover Memória 1", "Remover Memória 2"];
  const buttons = page.getByRole("button");
  await expect(buttons).toHaveCount(names.length);
  for (const [i, name] of names.entries()) await expect(buttons.nth(i)).toHaveAccessibleName(name);
  await expect(page.getByRole("table")).toHaveAccessibleName("Resultados");
  await expect(resultsArea(page)).toHaveCount(1);
});

test("Tab runs through the toolbar, each field and its remove button, then the results", async ({ page }) => {
  await addRegisters(page, 2);
  const order = [addButton(page), calculateButton(page), resetButton(page)];
  for (let i = 0; i < 3; i++) order.push(registerField(page, i), removeButton(page, i));
  order.push(resultsArea(page));

  // A click on the heading starts keyboard navigation in front of the toolbar.
  await page.getByRole("heading", { level: 3 }).click();
  for (const control of order) {
    await page.keyboard.press("Tab");
    await expect(control).toBeFocused();
  }
  // The results are the last tab stop of the page.
  await page.keyboard.press("Tab");
  await expect(resultsArea(page)).not.toBeFocused();
  await page.keyboard.press("Shift+Tab");
  await expect(resultsArea(page)).toBeFocused();
});

// Focuses the results from the last register field, as a keyboard user would.
async function tabToResults(page: Page, lastRegister: number): Promise<void> {
  await registerField(page, lastRegister).focus();
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  await expect(resultsArea(page)).toBeFocused();
}

const scrollTop = (page: Page) => resultsArea(page).evaluate((e) => e.scrollTop);

// The results' scroll offset once any smooth scrolling has come to rest.
const restingScrollTop = (page: Page) =>
  resultsArea(page).evaluate(async (e) => {
    let last = -1;
    while (e.scrollTop !== last) {
      last = e.scrollTop;
      await new Promise((done) => setTimeout(done, 100));
    }
    return last;
  });

test("arrows and Page Up/Down scroll sixteen rows inside their area", async ({ page }) => {
  await addRegisters(page, 15);
  await calculateButton(page).click();
  await tabToResults(page, 15);
  expect(await scrollTop(page)).toBe(0);

  await page.keyboard.press("ArrowDown");
  await expect.poll(() => scrollTop(page)).toBeGreaterThan(0);
  const afterArrow = await restingScrollTop(page);
  const pageScroll = () => page.evaluate(() => document.scrollingElement?.scrollTop ?? NaN);
  const pageBefore = await pageScroll();

  await page.keyboard.press("PageDown");
  // A page is worth several arrow steps.
  await expect.poll(() => scrollTop(page)).toBeGreaterThan(3 * afterArrow);
  const afterPage = await restingScrollTop(page);
  await page.keyboard.press("ArrowUp");
  await expect.poll(() => scrollTop(page)).toBeLessThan(afterPage);
  await page.keyboard.press("PageUp");
  await expect.poll(() => scrollTop(page)).toBe(0);
  // The keys scroll the results, not the page around them.
  expect(await pageScroll()).toBe(pageBefore);
});

test("at 800 px the arrows scroll long texts sideways", async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 600 });
  await enterRegisters(page, [0x8000, 0, 0, 1]);
  await calculateButton(page).click();
  await tabToResults(page, 3);

  const scrollLeft = () => resultsArea(page).evaluate((e) => e.scrollLeft);
  await page.keyboard.press("ArrowRight");
  await expect.poll(scrollLeft).toBeGreaterThan(0);
  await page.keyboard.press("ArrowLeft");
  await expect.poll(scrollLeft).toBe(0);
});
