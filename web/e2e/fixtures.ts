import { test as base, expect, type Locator, type Page } from "@playwright/test";

// Nothing outside the page server is reachable from the tests: the web-font
// stylesheets get an empty answer at once, anything else is refused, so no
// test waits on the network and the page draws with its local fonts.
// Every test fails on a breach of the served security policy and on an
// uncaught error of the page, whatever the test itself checks.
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

    const faults: string[] = [];
    await page.exposeFunction("reportPolicyViolation", (text: string) => faults.push(`policy violation: ${text}`));
    await page.addInitScript(() => {
      const report = (window as unknown as { reportPolicyViolation: (text: string) => void }).reportPolicyViolation;
      document.addEventListener("securitypolicyviolation", (event) =>
        report(`${event.effectiveDirective} blocked ${event.blockedURI || "inline code"} at ${event.sourceFile}:${event.lineNumber}`),
      );
    });
    page.on("console", (message) => {
      if (message.type() === "error" && message.text().includes("Content Security Policy")) {
        faults.push(`console: ${message.text()}`);
      }
    });
    page.on("pageerror", (error) => faults.push(`uncaught: ${error.stack ?? error.message}`));

    await use(page);
    expect(faults, "policy violations and uncaught page errors").toEqual([]);
  },
});

export { expect };

export function addButton(page: Page): Locator {
  return page.getByRole("button", { name: "Adicionar memória", exact: true });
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

export function removeButton(page: Page, index: number): Locator {
  return page.getByRole("button", { name: `Remover Memória ${index}`, exact: true });
}

// The results table's scroll area, a tab stop of its own.
export function resultsArea(page: Page): Locator {
  return page.getByRole("region", { name: "Resultados", exact: true });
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
