import {
  addButton,
  addRegisters,
  calculateButton,
  expect,
  registerField,
  registerFields,
  removeButton,
  resetButton,
  tableBody,
  test,
} from "./fixtures";
import type { Locator, Page } from "@playwright/test";

test.beforeEach(async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();
});

test("a fresh start shows the heading, the toolbar, one field with 0 and nothing else", async ({ page }) => {
  await expect(page.getByRole("heading", { level: 3 })).toHaveText("Marzelis");
  await expect(page.getByRole("heading")).toHaveCount(1);
  await expect(addButton(page)).toBeEnabled();
  await expect(calculateButton(page)).toBeEnabled();
  await expect(resetButton(page)).toBeEnabled();
  await expect(registerFields(page)).toHaveCount(1);
  await expect(page.locator("input")).toHaveCount(1);
  await expect(registerField(page, 0)).toHaveValue("0");
  expect(await tableBody(page)).toEqual([["Memória 0", "", "", "", "", "", "", "", "", ""]]);
  // The three toolbar controls are the page's only non-native buttons, none of them disabled.
  const buttons = await page
    .locator("[role=button]")
    .evaluateAll((elements) => elements.map((e) => `${e.tagName} ${(e as HTMLElement).tabIndex} ${e.getAttribute("aria-disabled")}`));
  expect(buttons).toEqual(["SPAN 0 null", "SPAN 0 null", "SPAN 0 null"]);
});

test("the toolbar controls are non-native buttons in the order add, calculate, reset", async ({ page }) => {
  const controls = [addButton(page), calculateButton(page), resetButton(page)];
  for (const control of controls) {
    await expect(control).toHaveJSProperty("tagName", "SPAN");
    await expect(control).toHaveAttribute("tabindex", "0");
  }
  const lefts = await Promise.all(controls.map(async (c) => (await c.boundingBox())?.x ?? NaN));
  expect(lefts).toEqual([...lefts].sort((a, b) => a - b));
});

test("sixteen registers fill four lines of four and disable the add button", async ({ page }) => {
  await addRegisters(page, 15);
  const fields = registerFields(page);
  await expect(fields).toHaveCount(16);
  await expect(addButton(page)).toBeDisabled();
  await expect(addButton(page)).toHaveAttribute("aria-disabled", "true");
  await expect(addButton(page)).toHaveAttribute("tabindex", "-1");

  const boxes = await fields.evaluateAll((inputs) => inputs.map((input) => input.getBoundingClientRect().toJSON()));
  const lines = new Map<number, number[]>();
  for (const box of boxes) lines.set(Math.round(box.y), [...(lines.get(Math.round(box.y)) ?? []), box.x]);
  expect([...lines.values()].map((xs) => xs.length)).toEqual([4, 4, 4, 4]);
  // Register order runs along each line, then down to the next one.
  const firstLine = [...lines.values()][0] ?? [];
  expect(firstLine).toEqual([...firstLine].sort((a, b) => a - b));
  for (const [i, line] of [...lines.values()].entries()) expect(line, `line ${i}`).toEqual(firstLine);
});

test("the disabled add button ignores clicks and is left out of the tab order", async ({ page }) => {
  await addRegisters(page, 15);
  await expect(addButton(page)).toBeDisabled();

  const box = await addButton(page).boundingBox();
  if (box === null) throw new Error("the add button is not drawn");
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await expect(registerFields(page)).toHaveCount(16);

  // A click on the heading starts keyboard navigation in front of the toolbar.
  await page.getByRole("heading", { level: 3 }).click();
  await page.keyboard.press("Tab");
  await expect(calculateButton(page)).toBeFocused();
});

test("removing a register or resetting enables the add button again", async ({ page }) => {
  await addRegisters(page, 15);
  await removeButton(page, 7).click();
  await expect(registerFields(page)).toHaveCount(15);
  await expect(addButton(page)).toBeEnabled();
  await expect(addButton(page)).toHaveAttribute("tabindex", "0");

  await addButton(page).click();
  await expect(addButton(page)).toBeDisabled();
  await resetButton(page).click();
  await expect(registerFields(page)).toHaveCount(1);
  await expect(registerField(page, 0)).toHaveValue("0");
  await expect(addButton(page)).toBeEnabled();
});

test("Enter acts when it goes down, Space when it comes up", async ({ page }) => {
  await addButton(page).focus();
  await page.keyboard.down("Enter");
  await expect(registerFields(page)).toHaveCount(2);
  await page.keyboard.up("Enter");
  await expect(registerFields(page)).toHaveCount(2);

  await page.keyboard.down(" ");
  await expect(registerFields(page)).toHaveCount(2);
  await page.keyboard.up(" ");
  await expect(registerFields(page)).toHaveCount(3);

  await calculateButton(page).focus();
  await page.keyboard.press(" ");
  await expect(page.getByRole("table").locator("tbody td").nth(1)).toHaveText("0");

  await resetButton(page).focus();
  await page.keyboard.press("Enter");
  await expect(registerFields(page)).toHaveCount(1);
  expect(await tableBody(page)).toEqual([["Memória 0", "", "", "", "", "", "", "", "", ""]]);
});

test("the page asks for no script beyond those the document names", async ({ page }) => {
  const scripts: string[] = [];
  page.on("request", (request) => {
    if (request.resourceType() === "script") scripts.push(new URL(request.url()).pathname);
  });
  await page.reload();
  await expect(registerField(page, 0)).toBeVisible();
  await calculateButton(page).click();
  const named = await page
    .locator("script[src], link[rel=modulepreload]")
    .evaluateAll((elements) =>
      elements.map((e) => new URL(e.getAttribute("src") ?? e.getAttribute("href") ?? "", location.href).pathname),
    );
  expect(scripts.length).toBeGreaterThan(0);
  expect(scripts.filter((path) => !named.includes(path))).toEqual([]);
});

test.describe("ripples", () => {
  const ripples = (control: Locator) => control.locator(".MuiTouchRipple-ripple");

  // Presses the pointer on the calculate button, 20 px by 10 px into it, and
  // holds it there until its ripple shows; the button and where it is.
  const pressCalculate = async (page: Page) => {
    const button = calculateButton(page);
    const box = await button.boundingBox();
    if (box === null) throw new Error("the calculate button is not drawn");
    await page.mouse.move(box.x + 20, box.y + 10);
    await page.mouse.down();
    await expect(ripples(button)).toHaveCount(1);
    return { button, box };
  };

  test("a press spreads a ripple from the pointer, which fades and goes once released", async ({ page }) => {
    const { button, box } = await pressCalculate(page);
    const centre = await ripples(button).evaluate((e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    expect(Math.abs(centre.x - (box.x + 20))).toBeLessThanOrEqual(1);
    expect(Math.abs(centre.y - (box.y + 10))).toBeLessThanOrEqual(1);

    // Watched from inside the page: the fade lasts only 550 ms.
    await ripples(button).evaluate((ripple) => {
      const seen = { faded: false };
      (window as unknown as { seen: typeof seen }).seen = seen;
      new MutationObserver(() => {
        if (ripple.firstElementChild?.classList.contains("MuiTouchRipple-childLeaving")) seen.faded = true;
      }).observe(ripple, { attributes: true, subtree: true });
    });
    await page.mouse.up();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { seen: { faded: boolean } }).seen.faded))
      .toBe(true);
    await expect(ripples(button)).toHaveCount(0);
  });

  test("keyboard focus pulses from the middle of a round button until the focus moves on", async ({ page }) => {
    await page.getByRole("heading", { level: 3 }).click();
    await page.keyboard.press("Tab");
    const add = addButton(page);
    await expect(add).toContainClass("Mui-focusVisible");
    await expect(ripples(add)).toHaveCount(1);
    await expect(ripples(add)).toContainClass("MuiTouchRipple-ripplePulsate");
    const middle = async (element: Locator) => {
      const box = await element.boundingBox();
      return box === null ? NaN : box.x + box.width / 2;
    };
    expect(Math.abs((await middle(ripples(add))) - (await middle(add)))).toBeLessThanOrEqual(1);

    await page.keyboard.press("Tab");
    await expect(add).not.toContainClass("Mui-focusVisible");
    await expect(ripples(add)).toHaveCount(0);
    await expect(ripples(calculateButton(page))).toContainClass("MuiTouchRipple-ripplePulsate");
  });

  // Two held sizes a cycle, not a smooth curve: the engine then draws two
  // frames in 2.5 s for as long as a button has the focus, rather than one at
  // the display's rate. Read at set times of the paused pulse, past its 200 ms
  // delay: whole, then 92 %, each for half the cycle.
  test("the focus pulse holds each of its two sizes for half of its 2.5 s cycle", async ({ page }) => {
    await page.getByRole("heading", { level: 3 }).click();
    await page.keyboard.press("Tab");
    const child = addButton(page).locator(".MuiTouchRipple-childPulsate");
    await expect(child).toHaveCount(1);
    const times = [0, 600, 1249, 1250, 1900, 2499, 2500, 3749, 3750];
    const scales = await child.evaluate((element, times) => {
      const pulse = element
        .getAnimations()
        .find((animation) => (animation as CSSAnimation).animationName === "mui-ripple-pulsate");
      if (pulse === undefined) return [];
      pulse.pause();
      return times.map((time) => {
        pulse.currentTime = 200 + time;
        return Math.round(new DOMMatrix(getComputedStyle(element).transform).a * 100) / 100;
      });
    }, times);
    expect(scales).toEqual([1, 1, 1, 0.92, 0.92, 0.92, 1, 1, 0.92]);
  });

  // Tabs faster than the page draws: each button loses the focus before the
  // frame in which its pulse would start, and none may pulse on after that.
  // A click on the heading starts each round in front of the toolbar again.
  test("Tabs at full speed leave no ripple behind the focus", async ({ page }) => {
    for (let round = 0; round < 5; round++) {
      await page.getByRole("heading", { level: 3 }).click();
      for (let i = 0; i < 4; i++) await page.keyboard.press("Tab");
      await expect(registerField(page, 0)).toBeFocused();
      // Past the next frames, so every pulse the focus changes asked for has started.
      await page.evaluate(
        () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 100)))),
      );
      await expect(page.locator(".MuiTouchRipple-ripple"), `round ${round}`).toHaveCount(0);
    }
  });

  // The desktop's reduced-motion setting: the ripples are drawn, and do not move.
  test.describe("with reduced motion", () => {
    test.beforeEach(async ({ page }) => {
      await page.emulateMedia({ reducedMotion: "reduce" });
    });
    // The names of the animations running on the control's ripples.
    const moving = (control: Locator) =>
      control.evaluate((host) =>
        host
          .getAnimations({ subtree: true })
          .filter((a) => a.playState === "running")
          .filter((a) => (a.effect as KeyframeEffect | null)?.target?.closest(".MuiTouchRipple-root"))
          .map((a) => (a as CSSAnimation).animationName),
      );
    // The ripple's drawn width against the width it is given, and its opacity.
    const drawn = (control: Locator) =>
      ripples(control).evaluate((ripple) => [
        Math.round(ripple.getBoundingClientRect().width) - Math.round(parseFloat(ripple.style.width)),
        getComputedStyle(ripple).opacity,
      ]);

    test("a press shows its ripple at full size at once, which still fades and goes", async ({ page }) => {
      const { button } = await pressCalculate(page);
      expect(await moving(button)).toEqual([]);
      expect(await drawn(button)).toEqual([0, "0.3"]);
      await page.mouse.up();
      await expect(ripples(button).locator(".MuiTouchRipple-childLeaving")).toHaveCount(1);
      await expect(ripples(button)).toHaveCount(0);
    });

    test("keyboard focus shows the ripple at rest until the focus moves on", async ({ page }) => {
      await page.getByRole("heading", { level: 3 }).click();
      await page.keyboard.press("Tab");
      const add = addButton(page);
      await expect(ripples(add)).toContainClass("MuiTouchRipple-ripplePulsate");
      expect(await moving(add)).toEqual([]);
      expect(await drawn(add)).toEqual([0, "0.3"]);
      expect(await ripples(add).locator(".MuiTouchRipple-child").evaluate((c) => getComputedStyle(c).transform)).toBe(
        "none",
      );
      await page.keyboard.press("Tab");
      await expect(ripples(add)).toHaveCount(0);
      await expect(ripples(calculateButton(page))).toContainClass("MuiTouchRipple-ripplePulsate");
    });
  });

  test("a pointer focus shows no pulse, and a disabled button keeps no ripple", async ({ page }) => {
    await addButton(page).click();
    await expect(addButton(page)).not.toContainClass("Mui-focusVisible");
    await expect(addButton(page).locator(".MuiTouchRipple-ripplePulsate")).toHaveCount(0);

    await addRegisters(page, 14);
    await expect(addButton(page)).toBeDisabled();
    await expect(addButton(page).locator(".MuiTouchRipple-root")).toHaveCount(0);
  });

  test.describe("on a touch screen", () => {
    test.use({ hasTouch: true });

    // The engine follows a tap with a mouse press of its own, which must not ripple again.
    test("a tap shows one ripple", async ({ page }) => {
      const button = calculateButton(page);
      await button.evaluate((element) => {
        const seen = { ripples: 0 };
        (window as unknown as { seen: typeof seen }).seen = seen;
        new MutationObserver((changes) => {
          for (const change of changes) {
            for (const node of change.addedNodes) {
              if (node instanceof HTMLElement && node.classList.contains("MuiTouchRipple-ripple")) seen.ripples++;
            }
          }
        }).observe(element, { childList: true, subtree: true });
      });
      await button.tap();
      await expect(page.getByRole("table").locator("tbody td").nth(1)).toHaveText("0");
      await expect(ripples(button)).toHaveCount(0);
      const seen = await page.evaluate(() => (window as unknown as { seen: { ripples: number } }).seen);
      expect(seen.ripples).toBe(1);
    });
  });
});
