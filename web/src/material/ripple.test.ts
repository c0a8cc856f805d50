import { describe, expect, test } from "vitest";
import { rippleGeometry, type RippleArea, type RipplePointer } from "./ripple";

// A round 40 px icon button and a 176 by 36 text button (inside its 1 px border).
const round: RippleArea = { left: 100, top: 50, width: 40, height: 40, clientWidth: 40, clientHeight: 40 };
const wide: RippleArea = { left: 200, top: 60, width: 176, height: 36, clientWidth: 176, clientHeight: 36 };

describe("rippleGeometry", () => {
  // name, area, pointer, centred; then the expected centre and diameter
  test.each<[string, RippleArea, RipplePointer, boolean, number, number, number]>([
    // A centred ripple covers the round button from its middle, wherever the
    // press was; an even diameter grows by one pixel.
    ["centred, pressed off-centre", round, { clientX: 105, clientY: 55 }, true, 20, 20, 41],
    // A key has no pointer position: the ripple starts in the middle and
    // reaches the farthest corner.
    ["key on a wide button", wide, { type: "keydown" }, false, 88, 18, Math.hypot(178, 38)],
    ["pressed near the top left", wide, { clientX: 210, clientY: 69 }, false, 10, 9, Math.hypot(334, 56)],
    ["pressed near the bottom right", wide, { clientX: 370, clientY: 90 }, false, 170, 30, Math.hypot(342, 62)],
    // A synthetic click at the origin counts as no position at all.
    ["event at the origin", wide, { clientX: 0, clientY: 0 }, false, 88, 18, Math.hypot(178, 38)],
    ["touch", wide, { type: "touchstart", touches: [{ clientX: 230, clientY: 70 }] }, false, 30, 10, Math.hypot(294, 54)],
    ["fractional pointer", wide, { clientX: 210.6, clientY: 69.4 }, false, 11, 9, Math.hypot(332, 56)],
  ])("%s", (_name, area, pointer, center, x, y, size) => {
    const geometry = rippleGeometry(area, pointer, center);
    expect(geometry.x).toBe(x);
    expect(geometry.y).toBe(y);
    expect(geometry.size).toBeCloseTo(size, 9);
  });
});
