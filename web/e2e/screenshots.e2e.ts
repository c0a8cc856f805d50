import type { Page } from "@playwright/test";
import {
  addButton,
  addRegisters,
  calculateButton,
  enterRegisters,
  expect,
  registerField,
  removeButton,
  test,
} from "./fixtures";

// The page's look, compared with golden pictures taken from the page as it
// should look. Only anti-aliasing may differ: a channel may move by a few
// levels and a few pixels at glyph edges may move further.
const tolerance = { threshold: 0.1, maxDiffPixels: 40 };

const long64 = [32768, 0, 0, 1, 48879, 57005, 51966, 47806];
const sixteen = [16393, 8699, 21572, 11544, 16256, 0, 0, 0, 65535, 65535, 65535, 65535, 32768, 0, 0, 1];

const cases = [
  { name: "fresh-1280x720", width: 1280, height: 720, registers: [], fields: 1, calculate: false },
  { name: "fresh-1600x900", width: 1600, height: 900, registers: [], fields: 1, calculate: false },
  { name: "two-calculated-1280x720", width: 1280, height: 720, registers: [16256, 0], fields: 2, calculate: true },
  { name: "sixteen-calculated-1280x720", width: 1280, height: 720, registers: sixteen, fields: 16, calculate: true },
  { name: "long-64-bit-800x600", width: 800, height: 600, registers: long64, fields: 8, calculate: true },
  { name: "sixteen-fields-599x720", width: 599, height: 720, registers: [], fields: 16, calculate: false },
];

for (const { name, width, height, registers, fields, calculate } of cases) {
  test(`the page looks as it did: ${name}`, async ({ page }) => {
    await page.setViewportSize({ width, height });
    await page.goto("/");
    await expect(registerField(page, 0)).toBeVisible();
    await enterRegisters(page, registers);
    await addRegisters(page, fields - Math.max(registers.length, 1));
    if (calculate) await calculateButton(page).click();

    // No hover, no focus and no ripple left over from the input.
    await page.mouse.move(0, 0);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await expect(page.locator(".MuiTouchRipple-root > *")).toHaveCount(0);
    await expect(page).toHaveScreenshot(`${name}.png`, { fullPage: true, ...tolerance });
  });
}

// The controls while they are used: hovered, pressed, focused, emptied and
// disabled, in the top of a 1280x720 window. Animations are run to their
// end and the caret is hidden, so each picture is one steady state.
const controls: { name: string; use: (page: Page) => Promise<void> }[] = [
  { name: "hovered-add", use: (page) => addButton(page).hover() },
  { name: "hovered-calculate", use: (page) => calculateButton(page).hover() },
  { name: "hovered-remove", use: (page) => removeButton(page, 1).hover() },
  { name: "hovered-field", use: (page) => registerField(page, 1).hover() },
  {
    name: "pressed-calculate",
    use: async (page) => {
      const box = await calculateButton(page).boundingBox();
      if (box === null) throw new Error("the calculate button is not drawn");
      await page.mouse.move(box.x + 20, box.y + 10);
      await page.mouse.down();
    },
  },
  { name: "focused-field", use: (page) => registerField(page, 0).click() },
  {
    name: "emptied-field",
    use: async (page) => {
      await registerField(page, 0).click();
      await page.keyboard.press("ControlOrMeta+a");
      await page.keyboard.press("Backspace");
      await page.getByRole("heading", { level: 3 }).click();
    },
  },
  { name: "disabled-add", use: (page) => addRegisters(page, 14) },
];

for (const { name, use } of controls) {
  test(`the controls look as they did: ${name}`, async ({ page }) => {
    await page.goto("/");
    await addButton(page).click();
    await page.mouse.move(0, 0);
    await use(page);
    const top = { x: 0, y: 0, width: 1280, height: 260 };
    await expect(page).toHaveScreenshot(`${name}.png`, { clip: top, ...tolerance });
  });
}
