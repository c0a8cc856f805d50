import type { Locator, Page } from "@playwright/test";
import {
  addButton,
  addRegisters,
  calculateButton,
  expect,
  registerField as field,
  removeButton,
  resetButton,
  tableBody,
  test,
  typeRegister,
} from "./fixtures";

// Pastes go through the browser's own clipboard and a real Control+V.
test.use({ permissions: ["clipboard-read", "clipboard-write"] });

test.beforeEach(async ({ page }) => {
  await page.goto("/");
  await expect(field(page, 0)).toHaveValue("0");
});

async function caret(input: Locator): Promise<[number | null, number | null]> {
  return input.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd]);
}

async function expectCaret(input: Locator, at: number) {
  await expect.poll(() => caret(input)).toEqual([at, at]);
}

async function paste(page: Page, text: string) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press("Control+V");
}

// Replaces the whole text of a field by typing; the field keeps the focus.
async function retype(page: Page, index: number, text: string) {
  await typeRegister(page, index, text);
  await expect(field(page, index)).toHaveValue(text);
}

// The stored value, read back as the page shows it: the Word cell (third
// column) of the register's row after a calculation. The click takes the
// focus off the field.
async function expectStored(page: Page, index: number, word: string) {
  await calculateButton(page).click();
  await expect.poll(async () => (await tableBody(page))[index]?.[2]).toBe(word);
}

interface EditCase {
  name: string;
  start: string;
  // Runs with the field focused, its caret at the end of `start`.
  edit: (page: Page) => Promise<void>;
  text: string;
  caret?: number;
  // Text after the field loses focus, where that differs from `text`.
  blurred?: string;
  stored: string;
}

const press = (...keys: string[]) => async (page: Page) => {
  for (const key of keys) await page.keyboard.press(key);
};
const typeAt = (position: number, chars: string) => async (page: Page) => {
  await page.keyboard.press("Home");
  for (let i = 0; i < position; i++) await page.keyboard.press("ArrowRight");
  await page.keyboard.type(chars);
};
const selectAllAndPaste = (text: string) => async (page: Page) => {
  await page.keyboard.press("Control+A");
  await paste(page, text);
};

const filteredInTwelve: EditCase[] = ["-", ".", ",", "a", " "].flatMap((char) =>
  [0, 1, 2].map((position) => ({
    name: `"${char}" typed at ${position} of 12`,
    start: "12",
    edit: typeAt(position, char),
    text: "12",
    caret: position,
    stored: "12",
  })),
);

const cases: EditCase[] = [
  ...filteredInTwelve,
  { name: '"." typed over the 1 of 12', start: "12", edit: press("Home", "Shift+ArrowRight", "."), text: "0", caret: 0, stored: "0" },
  { name: "1.5 pasted over 0", start: "0", edit: selectAllAndPaste("1.5"), text: "1", caret: 1, stored: "1" },
  { name: "1,5 pasted over 0", start: "0", edit: selectAllAndPaste("1,5"), text: "15", caret: 2, stored: "15" },
  { name: "-42 pasted over 0", start: "0", edit: selectAllAndPaste("-42"), text: "42", caret: 2, stored: "42" },
  { name: "abc pasted over 0", start: "0", edit: selectAllAndPaste("abc"), text: "", caret: 0, stored: "0" },
  { name: ".5 pasted behind 12", start: "12", edit: (page) => paste(page, ".5"), text: "125", caret: 3, stored: "125" },
  {
    name: ".5 pasted in 12",
    start: "12",
    edit: async (page) => {
      await page.keyboard.press("ArrowLeft");
      await paste(page, ".5");
    },
    text: "152",
    caret: 2,
    stored: "152",
  },
  { name: "a1 b2 pasted over 0", start: "0", edit: selectAllAndPaste("a1 b2"), text: "12", caret: 2, stored: "12" },
  { name: "12.99 pasted over 0", start: "0", edit: selectAllAndPaste("12.99"), text: "12", caret: 2, stored: "12" },
  { name: "0 and 7 typed after 0", start: "0", edit: press("0", "7"), text: "007", caret: 3, blurred: "7", stored: "7" },
  { name: "0 twice typed after 0", start: "0", edit: press("0", "0"), text: "000", caret: 3, blurred: "0", stored: "0" },
  { name: "7,0,0,0,0 over all of 0", start: "0", edit: press("Control+A", "7", "0", "0", "0", "0"), text: "7000", stored: "7000" },
  { name: "9 over all of 1234", start: "1234", edit: press("Control+A", "9"), text: "9", caret: 1, stored: "9" },
  { name: "65535 typed", start: "6553", edit: press("5"), text: "65535", caret: 5, stored: "65535" },
  { name: "sixth digit behind 65535", start: "65535", edit: press("0"), text: "65535", stored: "65535" },
  { name: "sixth digit in front of 65535", start: "65535", edit: press("Home", "1"), text: "65535", stored: "65535" },
  { name: "65535 changed to 65536", start: "65535", edit: press("Shift+ArrowLeft", "6"), text: "65535", stored: "65535" },
  { name: "65536 pasted over 0", start: "0", edit: selectAllAndPaste("65536"), text: "0", stored: "0" },
  { name: "00065535 typed", start: "0", edit: press(..."0065535"), text: "00065535", caret: 8, blurred: "65535", stored: "65535" },
  { name: "00065536 typed", start: "0", edit: press(..."0065536"), text: "0006553", blurred: "6553", stored: "6553" },
  { name: "Shift+Arrow selection replaced", start: "1234", edit: press("Shift+ArrowLeft", "Shift+ArrowLeft", "9"), text: "129", caret: 3, stored: "129" },
  { name: "digit typed in the middle", start: "1234", edit: typeAt(2, "9"), text: "12934", caret: 3, stored: "12934" },
  { name: "Delete in front", start: "1234", edit: press("Home", "Delete"), text: "234", caret: 0, stored: "234" },
  { name: "Backspace in the middle", start: "1234", edit: press("ArrowLeft", "Backspace"), text: "124", caret: 2, stored: "124" },
  { name: "selection cut", start: "1234", edit: press("ArrowLeft", "Shift+ArrowLeft", "Shift+ArrowLeft", "Control+X"), text: "14", caret: 1, stored: "14" },
  { name: "only digit of 5 deleted", start: "5", edit: press("Backspace"), text: "0", caret: 0, stored: "0" },
  { name: "3 typed into the emptied 5", start: "5", edit: press("Backspace", "3"), text: "30", caret: 1, stored: "30" },
  { name: "all of 5 selected and deleted", start: "5", edit: press("Control+A", "Delete"), text: "0", caret: 0, stored: "0" },
  { name: "abc pasted over all of 5", start: "5", edit: selectAllAndPaste("abc"), text: "0", caret: 0, stored: "0" },
  { name: "only digit of 0 deleted", start: "0", edit: press("Backspace"), text: "", caret: 0, stored: "0" },
];

test.describe("editing a register field", () => {
  for (const c of cases) {
    test(c.name, async ({ page }) => {
      const input = field(page, 0);
      await retype(page, 0, c.start);
      await c.edit(page);
      await expect(input).toHaveValue(c.text);
      if (c.caret !== undefined) await expectCaret(input, c.caret);
      await input.blur();
      await expect(input).toHaveValue(c.blurred ?? c.text);
      await expectStored(page, 0, c.stored);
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

  for (const removed of [0, 1, 3]) {
    test(`removing register ${removed} of four`, async ({ page }) => {
      await fourRegisters(page);
      await removeButton(page, removed).click();
      const left = ["10", "20", "30", "40"].filter((_, i) => i !== removed);
      for (const [i, text] of left.entries()) await expect(field(page, i)).toHaveValue(text);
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
