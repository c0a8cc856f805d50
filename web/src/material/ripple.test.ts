import { describe, expect, test } from "vitest";
import { rippleGeometry, type RippleArea } from "./ripple";

// A round 40 px icon button and a 176 by 36 text button (inside its 1 px border).
const round: RippleArea = { left: 100, top: 50, width: 40, height: 40, clientWidth: 40, clientHeight: 40 };
const wide: RippleArea = { left: 200, top: 60, width: 176, height: 36, clientWidth: 176, clientHeight: 36 };

describe("rippleGeometry", () => {
  test.each([
    // A centred ripple covers the round button from its middle, wherever the press was;
    // an even diameter grows by one pixel.
    { name: "centred, pressed off-centre", area: round, pointer: { clientX: 105, clientY: 55 }, center: true, x: 20, y: 20, size: 41 },
    // A key has no pointer position: the ripple starts in the middle and
    // reaches the farthest corner.
    { name: "key on a wide button", area: wide, pointer: { type: "keydown" }, center: false, x: 88, y: 18, size: Math.hypot(178, 38) },
    { name: "pressed near the top left", area: wide, pointer: { clientX: 210, clientY: 69 }, center: false, x: 10, y: 9, size: Math.hypot(334, 56) },
    { name: "pressed near the bottom right", area: wide, pointer: { clientX: 370, clientY: 90 }, center: false, x: 170, y: 30, size: Math.hypot(342, 62) },
    // A synthetic click at the origin counts as no position at all.
    { name: "event at the origin", area: wide, pointer: { clientX: 0, clientY: 0 }, center: false, x: 88, y: 18, size: Math.hypot(178, 38) },
    { name: "touch", area: wide, pointer: { type: "touchstart", touches: [{ clientX: 230, clientY: 70 }] }, center: false, x: 30, y: 10, size: Math.hypot(294, 54) },
    { name: "fractional pointer", area: wide, pointer: { clientX: 210.6, clientY: 69.4 }, center: false, x: 11, y: 9, size: Math.hypot(332, 56) },
  ])("$name", ({ area, pointer, center, x, y, size }) => {
    const geometry = rippleGeometry(area, pointer, center);
    expect(geometry.x).toBe(x);
    expect(geometry.y).toBe(y);
    expect(geometry.size).toBeCloseTo(size, 9);
  });
});
