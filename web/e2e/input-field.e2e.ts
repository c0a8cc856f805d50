import type { Locator, Page } from "@playwright/test";
import {
  addButton,
  addRegisters,
  calculateButton,
  expect,
  registerField as field,
  registerFields,
  removeButton,
  resetButton,
  tableBody,
  test,
  typeRegister,
} from "./fixtures";
import { editCases as cases } from "../testing/editCases";

// Pastes go through the browser's own clipboard and a real Control+V.
test.use({ permissions: ["clipboard-read", "clipboard-write"] });

test.beforeEach(async ({ page }) => {
  await page.goto("/");
  await expect(field(page, 0)).toHaveValue("0");
});

async function caret(input: Locator): Promise<[number | null, number | null]> {
  return input.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd]);
}

async function paste(page: Page, text: string) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press("Control+V");
}

// Replaces the whole text of a field by typing; the field keeps the focus.
// The field sets its caret again on the next turn of the page's loop, so the
// keys that follow wait for that turn.
async function retype(page: Page, index: number, text: string) {
  await typeRegister(page, index, text);
  await expect(field(page, index)).toHaveValue(text);
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
}

// The stored value, read back as the page shows it: the Word cell (third
// column) of the register's row after a calculation. The click takes the
// focus off the field.
async function expectStored(page: Page, index: number, word: string) {
  await calculateButton(page).click();
  await expect.poll(async () => (await tableBody(page))[index]?.[2]).toBe(word);
}

async function edit(page: Page, keys: readonly string[]) {
  for (const key of keys) {
    if (key.startsWith("paste:")) await paste(page, key.slice("paste:".length));
    else await page.keyboard.press(key);
  }
}

// One loaded page for all cases, reset between them; each case is a step of
// its own, and a failing one does not stop the cases after it.
test("editing a register field", async ({ page }) => {
  test.setTimeout(cases.length * 5_000);
  const input = field(page, 0);
  const freshTable = await tableBody(page);
  for (const c of cases) {
    await test.step(c.name, async () => {
      await resetButton(page).click();
      await expect(input).toHaveValue("0");
      await expect.poll(() => tableBody(page)).toEqual(freshTable);
      await retype(page, 0, c.start);
      await edit(page, c.keys);
      await expect.soft(input).toHaveValue(c.text);
      if (c.caret !== undefined) await expect.soft.poll(() => caret(input)).toEqual([c.caret, c.caret]);
      await input.blur();
      await expect.soft(input).toHaveValue(c.blurred ?? c.text);
      await calculateButton(page).click();
      await expect.soft.poll(async () => (await tableBody(page))[0]?.[2]).toBe(c.stored);
    });
  }
});

test.describe("a field emptied while its register holds 0", () => {
  async function empty(page: Page, index: number) {
    await field(page, index).click();
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");
    await expect(field(page, index)).toHaveValue("");
  }
  const label = (page: Page, index: number) => page.locator(`label[for="outlined-input-${index}"]`);

  test("stays empty after focus loss, its label resting inside", async ({ page }) => {
    await empty(page, 0);
    await expect(label(page, 0)).toHaveAttribute("data-shrink", "true");
    await field(page, 0).blur();
    await expect(field(page, 0)).toHaveValue("");
    await expect(label(page, 0)).toHaveAttribute("data-shrink", "false");
  });

  test("stays empty after a calculation that changes no result", async ({ page }) => {
    await calculateButton(page).click();
    await empty(page, 0);
    await calculateButton(page).click();
    await expect(field(page, 0)).toHaveValue("");
  });

  const storeChanges: [string, (page: Page) => Promise<void>][] = [
    ["a register is added", (page) => addButton(page).click()],
    ["a calculation changes a result", (page) => calculateButton(page).click()],
    ["another register is edited", (page) => retype(page, 1, "5")],
    ["the page is reset", (page) => resetButton(page).click()],
  ];
  for (const [name, change] of storeChanges) {
    test(`shows 0 once ${name}`, async ({ page }) => {
      await addButton(page).click();
      await empty(page, 0);
      await field(page, 0).blur();
      await change(page);
      await expect(field(page, 0)).toHaveValue("0");
    });
  }
});

test.describe("remove buttons", () => {
  test("the only register cannot be removed", async ({ page }) => {
    await expect(removeButton(page, 0)).toBeDisabled();
    await field(page, 0).focus();
    await page.keyboard.press("Tab");
    await expect(removeButton(page, 0)).not.toBeFocused();
    await expect(field(page, 0)).toHaveValue("0");
  });

  async function fourRegisters(page: Page) {
    await addRegisters(page, 3);
    for (let i = 0; i < 4; i++) await retype(page, i, String(10 * (i + 1)));
    for (let i = 0; i < 4; i++) await expect(removeButton(page, i)).toBeEnabled();
  }

  // The values move up; the input elements stay where they are, the last one goes.
  for (const removed of [0, 1, 3]) {
    test(`removing register ${removed} of four`, async ({ page }) => {
      await fourRegisters(page);
      // Marks each input element, to tell whether it survives the removal.
      await registerFields(page).evaluateAll((inputs) =>
        inputs.forEach((input, i) => input.setAttribute("data-cell", String(i))),
      );
      await removeButton(page, removed).click();
      const left = ["10", "20", "30", "40"].filter((_, i) => i !== removed);
      await expect(registerFields(page)).toHaveCount(3);
      for (const [i, text] of left.entries()) {
        await expect(field(page, i)).toHaveValue(text);
        await expect(field(page, i)).toHaveAttribute("data-cell", String(i));
      }
      await expect(field(page, 3)).toHaveCount(0);
      for (const [i, text] of left.entries()) await expectStored(page, i, text);
    });
  }

  test("Enter and Space on a focused remove button", async ({ page }) => {
    await fourRegisters(page);
    await field(page, 1).focus();
    await page.keyboard.press("Tab");
    await expect(removeButton(page, 1)).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(field(page, 1)).toHaveValue("30");
    await removeButton(page, 2).focus();
    await page.keyboard.press(" ");
    await expect(field(page, 2)).toHaveCount(0);
    await expect(field(page, 1)).toHaveValue("30");
  });

  test("disabled again when one register is left", async ({ page }) => {
    await addButton(page).click();
    await removeButton(page, 1).click();
    await expect(removeButton(page, 0)).toBeDisabled();
  });
});

test("each field is labelled and identified by its index", async ({ page }) => {
  await addRegisters(page, 3);
  for (let i = 0; i < 4; i++) {
    const input = field(page, i);
    await expect(input).toHaveAttribute("id", `outlined-input-${i}`);
    await expect(input).toHaveAttribute("type", "text");
    await expect(input).toHaveValue("0");
  }
});

// Typing at full speed must settle each time on the typed text: a field whose
// text and reported value chased each other would flip between two texts or
// hang the page.
test("fast typing settles on the typed text, many times over", async ({ page }) => {
  const settledText = () =>
    field(page, 0).evaluate(
      (el: HTMLInputElement) =>
        new Promise<string>((resolve) => {
          const before = el.value;
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(before === el.value ? el.value : "moved")));
        }),
    );
  for (let round = 0; round < 10; round++) {
    for (const text of ["6553", "65535", "1209", "7000"]) {
      await retype(page, 0, text);
      expect(await settledText()).toBe(text);
    }
  }
  await expectStored(page, 0, "7000");
});
