import {
  addButton,
  addRegisters,
  calculateButton,
  enterRegisters,
  expect,
  registerField,
  resetButton,
  tableBody,
  test,
  typeRegister,
} from "./fixtures";

const headers = ["Memória", "Hex", "Word", "DWord", "QWord", "Int", "Long", "DLong", "Float", "Double"];
const emptyRow = (i: number) => [`Memória ${i}`, "", "", "", "", "", "", "", "", ""];

test.beforeEach(async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();
});

test("the header names the ten columns in order, as column headers", async ({ page }) => {
  const header = page.getByRole("table").locator("thead th");
  await expect(header).toHaveText(headers);
  for (const th of await header.all()) await expect(th).toHaveAttribute("scope", "col");
  await expect(page.getByRole("table").locator("tbody th")).toHaveCount(0);
});

test.describe("calculated texts", () => {
  // Rows in header order: label, Hex, Word, DWord, QWord, Int, Long, DLong, Float, Double.
  for (const { name, registers, rows } of [
    {
      name: "one register 0",
      registers: [0],
      rows: [["Memória 0", "0", "0", "", "", "0", "", "", "", ""]],
    },
    {
      name: "3F80 0000",
      registers: [0x3f80, 0],
      rows: [
        ["Memória 0", "3F80", "16256", "1065353216", "", "16256", "1065353216", "", "1", ""],
        ["Memória 1", "0", "0", "", "", "0", "", "", "", ""],
      ],
    },
    {
      name: "FFFF",
      registers: [0xffff],
      rows: [["Memória 0", "FFFF", "65535", "", "", "-1", "", "", "", ""]],
    },
    {
      name: "4009 21FB 5444 2D18",
      registers: [0x4009, 0x21fb, 0x5444, 0x2d18],
      rows: [
        [
          "Memória 0",
          "4009",
          "16393",
          "1074340347",
          "4614256656552045848",
          "16393",
          "1074340347",
          "4614256656552045848",
          "2.1426990032196045",
          "3.141592653589793",
        ],
        ["Memória 1", "21FB", "8699", "", "", "8699", "", "", "", ""],
        ["Memória 2", "5444", "21572", "1413754136", "", "21572", "1413754136", "", "3370280550400", ""],
        ["Memória 3", "2D18", "11544", "", "", "11544", "", "", "", ""],
      ],
    },
    {
      name: "8000 0000 0000 0000",
      registers: [0x8000, 0, 0, 0],
      rows: [
        [
          "Memória 0",
          "8000",
          "32768",
          "2147483648",
          "9223372036854775808",
          "-32768",
          "-2147483648",
          "-9223372036854775808",
          "0",
          "0",
        ],
        ["Memória 1", "0", "0", "", "", "0", "", "", "", ""],
        ["Memória 2", "0", "0", "0", "", "0", "0", "", "0", ""],
        ["Memória 3", "0", "0", "", "", "0", "", "", "", ""],
      ],
    },
  ]) {
    test(name, async ({ page }) => {
      await enterRegisters(page, registers);
      expect(await tableBody(page)).toEqual(registers.map((_, i) => emptyRow(i)));
      await calculateButton(page).click();
      await expect.poll(() => tableBody(page)).toEqual(rows);
    });
  }
});

test("rows follow the register list at once, texts only a calculation or a reset", async ({ page }) => {
  await typeRegister(page, 0, 0xffff);
  await calculateButton(page).click();
  await expect.poll(() => tableBody(page)).toEqual([["Memória 0", "FFFF", "65535", "", "", "-1", "", "", "", ""]]);

  // An edit alone changes no text; a new row starts empty.
  await typeRegister(page, 0, 1);
  await addButton(page).click();
  await expect
    .poll(() => tableBody(page))
    .toEqual([["Memória 0", "FFFF", "65535", "", "", "-1", "", "", "", ""], emptyRow(1)]);

  await resetButton(page).click();
  await expect.poll(() => tableBody(page)).toEqual([emptyRow(0)]);
  await addButton(page).click();
  await expect.poll(() => tableBody(page)).toEqual([emptyRow(0), emptyRow(1)]);
});

test("with sixteen rows the header stays in view while the body scrolls under it", async ({ page }) => {
  await addRegisters(page, 15);
  await calculateButton(page).click();
  await expect(page.getByRole("table").locator("tbody tr")).toHaveCount(16);

  const area = page.getByRole("table").locator("xpath=..");
  await area.evaluate((e) => e.scrollTo(0, e.scrollHeight));
  const view = await area.evaluate((e) => {
    const top = e.getBoundingClientRect().top;
    const th = e.querySelector("thead th");
    const firstRow = e.querySelector("tbody tr");
    const style = th === null ? null : getComputedStyle(th);
    return {
      scrolled: e.scrollTop,
      headerOffset: (th?.getBoundingClientRect().top ?? NaN) - top,
      firstRowBottom: (firstRow?.getBoundingClientRect().bottom ?? NaN) - top,
      position: style?.position,
      background: style?.backgroundColor,
    };
  });
  expect(view.scrolled).toBeGreaterThan(0);
  expect(view.headerOffset).toBe(0);
  expect(view.firstRowBottom).toBeLessThan(0);
  expect(view.position).toBe("sticky");
  expect(view.background).toBe("rgb(18, 18, 18)");

  // The header is drawn above the body rows that pass under it.
  const hit = await area.evaluate((e) => {
    const th = e.querySelector("thead th");
    const box = th?.getBoundingClientRect();
    return box === undefined ? null : document.elementFromPoint(box.left + 4, box.top + box.height / 2)?.closest("th") === th;
  });
  expect(hit).toBe(true);
});

test("at 800 px long texts scroll the table sideways, not the page", async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 600 });
  await enterRegisters(page, [0x8000, 0, 0, 1]);
  await calculateButton(page).click();
  await expect(page.getByRole("table").locator("tbody td").nth(7)).toHaveText("-9223372036854775807");

  const area = page.getByRole("table").locator("xpath=..");
  const sizes = await area.evaluate((e) => ({
    client: e.clientWidth,
    content: e.scrollWidth,
    page: document.documentElement.scrollWidth,
  }));
  expect(sizes.content).toBeGreaterThan(sizes.client);
  expect(sizes.page).toBe(800);
  await area.evaluate((e) => e.scrollTo(e.scrollWidth, 0));
  await expect.poll(() => area.evaluate((e) => e.scrollLeft)).toBeGreaterThan(0);
});

test("the table sits on an outlined surface with the divider colour", async ({ page }) => {
  const look = await page
    .getByRole("table")
    .locator("xpath=../..")
    .evaluate((e) => {
      const s = getComputedStyle(e);
      return { border: `${s.borderTopWidth} ${s.borderTopStyle} ${s.borderTopColor}`, shadow: s.boxShadow };
    });
  expect(look).toEqual({ border: "1px solid rgba(255, 255, 255, 0.12)", shadow: "none" });
});
