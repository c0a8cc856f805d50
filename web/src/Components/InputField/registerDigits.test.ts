import { describe, expect, test } from "vitest";
import { registerDigits, withValueLimit, type TextChange } from "./textModel";

// `inserted` at `at` into `before`, nothing replaced: the change a keystroke
// or a paste at the caret makes.
function insertion(before: string, at: number, inserted: string): [string, TextChange] {
  return [
    before.slice(0, at) + inserted + before.slice(at),
    { from: { start: at, end: at }, to: { start: at, end: at + inserted.length } },
  ];
}

// All of `before` replaced by `pasted`.
function replacement(before: string, pasted: string): [string, TextChange] {
  return [pasted, { from: { start: 0, end: before.length }, to: { start: 0, end: pasted.length } }];
}

describe("registerDigits", () => {
  test.each([
    ["point typed at the end", insertion("12", 2, "."), "12"],
    ["point typed in the middle", insertion("12", 1, "."), "12"],
    ["point and digit pasted at the end", insertion("12", 2, ".5"), "125"],
    ["only the first of two points dropped", insertion("12", 2, "..5"), "12"],
    ["point behind the first inserted character", insertion("12", 2, "1.5"), "121"],
    ["minus in front of the point", insertion("12", 2, "-.5"), "12"],
    ["point replacing a selection", replacement("0", "1.5"), "1"],
    ["point replacing all digits", replacement("12", "."), ""],
    ["minus signs", replacement("0", "-4-2"), "42"],
    ["comma is no separator", replacement("0", "1,5"), "15"],
    ["letters and spaces", replacement("0", "a1 b2"), "12"],
    ["fraction", replacement("0", "12.99"), "12"],
    ["leading zeros stay", insertion("0", 1, "07"), "007"],
    ["nothing left", replacement("5", "abc"), ""],
  ])("%s", (_name, [text, change], digits) => {
    expect(registerDigits(text, change)).toBe(digits);
  });

  test("without a change only cleans the text", () => {
    expect(registerDigits(".5-x")).toBe("");
    expect(registerDigits("0065535")).toBe("0065535");
  });
});

describe("withValueLimit", () => {
  test.each([
    [undefined, true],
    [65535, true],
    [65536, false],
  ])("%s -> %s", (value, accepted) => {
    expect(withValueLimit(value)).toBe(accepted);
  });
});
