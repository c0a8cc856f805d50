import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import config from "../playwright.config";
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
import { lookStates } from "../testing/lookStates";

// The page's look, compared with golden pictures taken from the page as it
// should look. Only anti-aliasing may differ: a channel may move by a few
// levels and a few pixels at glyph edges may move further.
const tolerance = { threshold: 0.1, maxDiffPixels: 40 };

// Drawn with the fonts of tests/shared/fonts/ and their fontconfig file only,
// as the web view's pictures are, so that one set serves every release.
const fonts = fileURLToPath(new URL("../../tests/shared/fonts/fonts.conf", import.meta.url));
test.use({ launchOptions: { ...config.use?.launchOptions, env: { ...process.env, FONTCONFIG_FILE: fonts } } });

for (const { name, width, height, registers, fields, calculate } of lookStates) {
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
