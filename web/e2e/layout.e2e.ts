import { addRegisters, calculateButton, expect, registerField, test } from "./fixtures";

// The page surface is the one element the page draws into the mount element.
const surface = "#root > *";

test.describe("page surface width and side padding", () => {
  for (const { viewport, width, left, padding } of [
    { viewport: 1600, width: 1536, left: 32, padding: "24px" },
    { viewport: 1536, width: 1536, left: 0, padding: "24px" },
    { viewport: 1280, width: 1280, left: 0, padding: "24px" },
    { viewport: 800, width: 800, left: 0, padding: "24px" },
    { viewport: 600, width: 600, left: 0, padding: "24px" },
    { viewport: 599, width: 599, left: 0, padding: "16px" },
  ]) {
    test(`at ${viewport} px`, async ({ page }) => {
      await page.setViewportSize({ width: viewport, height: 720 });
      await page.goto("/");
      await expect(registerField(page, 0)).toBeVisible();

      const box = await page.locator(surface).boundingBox();
      expect(box).toMatchObject({ x: left, width });
      const style = await page.locator(surface).evaluate((e) => {
        const s = getComputedStyle(e);
        return { left: s.paddingLeft, right: s.paddingRight };
      });
      expect(style).toEqual({ left: padding, right: padding });
    });
  }
});

test("the raised surface stands lighter than the bare background around it", async ({ page }) => {
  await page.setViewportSize({ width: 1600, height: 720 });
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();

  // #121212 under 5 % white: the surface is drawn in that one colour.
  const looks = await page.locator(surface).evaluate((e) => ({
    body: getComputedStyle(document.body).backgroundColor,
    surface: getComputedStyle(e).backgroundColor,
    image: getComputedStyle(e).backgroundImage,
  }));
  expect(looks).toEqual({ body: "rgb(18, 18, 18)", surface: "rgb(30, 30, 30)", image: "none" });
});

test("with one field the table stands at the bottom of the window", async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();
  // The table's surface: the table, its scroll area, the outlined surface.
  const table = await page.getByRole("table").locator("xpath=../..").boundingBox();
  expect(table).not.toBeNull();
  expect(Math.round((table?.y ?? 0) + (table?.height ?? 0))).toBe(720 - 15);
  expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBe(720);
});

test("with sixteen rows the page scrolls as a whole and the table inside its own area", async ({ page }) => {
  await page.goto("/");
  await addRegisters(page, 15);
  await calculateButton(page).click();

  expect(await page.evaluate(() => document.documentElement.scrollHeight)).toBeGreaterThan(720);
  const area = page.getByRole("table").locator("xpath=..");
  const scroll = await area.evaluate((e) => ({ client: e.clientHeight, content: e.scrollHeight }));
  expect(scroll.client).toBeLessThanOrEqual(360);
  expect(scroll.content).toBeGreaterThan(scroll.client);
});

test("without the web-font service the text is drawn in the local Roboto", async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const { root } = await cdp.send("DOM.getDocument");
  const used: Record<string, string[]> = {};
  // The heading, a header cell (weight 500), a body cell and a field's label.
  const selectors = ["h3", "thead th", "tbody td", "label"];
  for (const selector of selectors) {
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    used[selector] = fonts.map((font) => font.familyName);
  }
  for (const selector of selectors) expect(used[selector], selector).toEqual([expect.stringMatching(/^Roboto/)]);
});
