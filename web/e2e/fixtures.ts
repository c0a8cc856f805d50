import { test as base, expect, type Locator, type Page } from "@playwright/test";

// Nothing outside the page server is reachable from the tests: the web-font
// stylesheets get an empty answer at once, anything else is refused, so no
// test waits on the network and the page draws with its local fonts.
export const test = base.extend({
  page: async ({ page, baseURL }, use) => {
    const origin = new URL(baseURL ?? "").origin;
    await page.route(
      (url) => url.origin !== origin,
      (route) =>
        route.request().resourceType() === "stylesheet"
          ? route.fulfill({ status: 200, contentType: "text/css", body: "" })
          : route.abort("blockedbyclient"),
    );
    await use(page);
  },
});

export { expect };

const addIconPath = "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
const removeIconPath = "M19 13H5v-2h14v2z";

// The icon buttons carry no text; they are told apart by their drawing.
export function addButton(page: Page): Locator {
  return page.getByRole("button").filter({ has: page.locator(`path[d="${addIconPath}"]`) });
}

export function calculateButton(page: Page): Locator {
  return page.getByRole("button", { name: "Calcular memórias" });
}

export function resetButton(page: Page): Locator {
  return page.getByRole("button", { name: "Reiniciar" });
}

export function registerField(page: Page, index: number): Locator {
  return page.getByLabel(`Memória ${index}`, { exact: true });
}

export function registerFields(page: Page): Locator {
  return page.getByRole("textbox", { name: /^Memória \d+$/ });
}

// The remove button beside the register's input: the nearest enclosing
// element that holds a button also holds this field's own one.
export function removeButton(page: Page, index: number): Locator {
  return registerField(page, index)
    .locator("xpath=ancestor::*[.//button][1]")
    .getByRole("button")
    .filter({ has: page.locator(`path[d="${removeIconPath}"]`) });
}

// Replaces a register's text by typing, as a user would.
export async function typeRegister(page: Page, index: number, value: number | string): Promise<void> {
  const input = registerField(page, index);
  await input.click();
  await input.press("ControlOrMeta+a");
  await input.pressSequentially(String(value));
}

export async function addRegisters(page: Page, count: number): Promise<void> {
  for (let i = 0; i < count; i++) await addButton(page).click();
}

// Enters the values into the first registers, adding fields as needed.
export async function enterRegisters(page: Page, values: readonly number[]): Promise<void> {
  const missing = values.length - (await registerFields(page).count());
  if (missing > 0) await addRegisters(page, missing);
  for (const [index, value] of values.entries()) await typeRegister(page, index, value);
}

// The table's body as rows of cell texts.
export async function tableBody(page: Page): Promise<string[][]> {
  return page
    .getByRole("table")
    .locator("tbody tr")
    .evaluateAll((rows) => rows.map((row) => Array.from(row.querySelectorAll("td"), (td) => td.textContent ?? "")));
}
