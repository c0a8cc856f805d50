import { describe, expect, test } from "vitest";
import { defaultOutputs, outputKeys, useCalculator } from "./index";
import { calculated, enter, resetStoreBeforeEach, row, words } from "../../../testing/calculatorStore";

const _ = undefined;
const state = () => useCalculator.getState();

resetStoreBeforeEach();

describe("calculate", () => {
  // Row texts in table order: hex, u16, i16, u32, i32, f32, u64, i64, f64.
  test.each([
    ["3F80 0000", 0, ["3F80", "16256", "16256", "1065353216", "1065353216", "1", _, _, _]],
    ["3F80 0000", 1, ["0", "0", "0", _, _, _, _, _, _]],
    ["FFFF", 0, ["FFFF", "65535", "-1", _, _, _, _, _, _]],
    [
      "4009 21FB 5444 2D18",
      0,
      ["4009", "16393", "16393", "1074340347", "1074340347", "2.1426990032196045",
        "4614256656552045848", "4614256656552045848", "3.141592653589793"],
    ],
    ["4009 21FB 5444 2D18", 1, ["21FB", "8699", "8699", _, _, _, _, _, _]],
    ["4009 21FB 5444 2D18", 2, ["5444", "21572", "21572", "1413754136", "1413754136", "3370280550400", _, _, _]],
    ["4009 21FB 5444 2D18", 3, ["2D18", "11544", "11544", _, _, _, _, _, _]],
    [
      "8000 0000 0000 0000",
      0,
      ["8000", "32768", "-32768", "2147483648", "-2147483648", "0",
        "9223372036854775808", "-9223372036854775808", "0"],
    ],
    ["FFFF FFFF", 0, ["FFFF", "65535", "-1", "4294967295", "-1", "NaN", _, _, _]],
    ["FFFF FFFF FFFF FFFF", 0, ["FFFF", "65535", "-1", "4294967295", "-1", "NaN", "18446744073709551615", "-1", "NaN"]],
    ["0", 0, ["0", "0", "0", _, _, _, _, _, _]],
  ])("%s row %i", (registers, r, expected) => {
    expect(row(calculated(words(registers)), r)).toEqual(expected);
  });

  // Which rows start a pair or a quadruple, by register count.
  test.each([
    [1, [], []],
    [2, [0], []],
    [3, [0], []],
    [4, [0, 2], [0]],
    [5, [0, 2], [0]],
    [7, [0, 2, 4], [0]],
    [16, [0, 2, 4, 6, 8, 10, 12, 14], [0, 4, 8, 12]],
  ])("%i registers: 32-bit values at rows %j, 64-bit values at rows %j", (n, rows32, rows64) => {
    const outputs = calculated(Array.from({ length: n }, (_, r) => r + 1));
    const rowsWith = (key: (typeof outputKeys)[number]) =>
      outputs[key].flatMap((text, r) => (text === undefined ? [] : [r]));
    for (const key of ["hex", "u16", "i16"] as const) expect(rowsWith(key)).toEqual([...Array(n).keys()]);
    for (const key of ["u32", "i32", "f32"] as const) expect(rowsWith(key)).toEqual(rows32);
    for (const key of ["u64", "i64", "f64"] as const) expect(rowsWith(key)).toEqual(rows64);
    for (const key of outputKeys) expect(outputs[key]).toHaveLength(n);
  });

  test("an empty register list gives empty columns", () => {
    calculated([1, 2]);
    state().removeInput(0);
    state().removeInput(0);
    state().calculate();
    for (const key of outputKeys) expect(state().outputs[key]).toEqual([]);
  });

  // Texts from an earlier calculation must not outlive the registers they
  // were computed from.
  test.each([
    ["4 registers, last removed", [1, 2, 3, 4], 3, [["u64", 0], ["i64", 0], ["f64", 0], ["hex", 3]]],
    ["2 registers, last removed", [0x3f80, 0], 1, [["u32", 0], ["i32", 0], ["f32", 0], ["hex", 1]]],
    ["4 registers, third removed", [1, 2, 3, 4], 2, [["u64", 0], ["u32", 2], ["f32", 2], ["hex", 3]]],
  ] as const)("rebuilds every column afresh: %s", (_name, registers, removed, goneCells) => {
    const before = calculated(registers);
    state().removeInput(removed);
    // Edited, not yet calculated: the old texts are still shown.
    expect(state().outputs).toBe(before);
    state().calculate();
    for (const [key, r] of goneCells) expect(state().outputs[key][r]).toBeUndefined();
    const remaining = registers.filter((_, i) => i !== removed);
    for (const key of outputKeys) expect(state().outputs[key]).toHaveLength(remaining.length);
  });
});

describe("operations", () => {
  test("start with one register 0 and empty columns, without any DOM", () => {
    expect(typeof document).toBe("undefined");
    expect(state().inputs).toEqual([0]);
    expect(state().outputs).toBe(defaultOutputs);
    expect(Object.keys(defaultOutputs)).toEqual(["hex", "i16", "u16", "i32", "u32", "f32", "i64", "u64", "f64"]);
    for (const key of outputKeys) expect(defaultOutputs[key]).toEqual([]);
  });

  test("increaseInputs appends a 0 and keeps the columns", () => {
    const outputs = calculated([7]);
    state().increaseInputs();
    expect(state().inputs).toEqual([7, 0]);
    expect(state().outputs).toBe(outputs);
  });

  test("removeInput shifts the later registers down and keeps the columns", () => {
    const outputs = calculated([10, 20, 30]);
    state().removeInput(1);
    expect(state().inputs).toEqual([10, 30]);
    expect(state().outputs).toBe(outputs);
    expect(row(state().outputs, 2)).toEqual(["1E", "30", "30", _, _, _, _, _, _]);
  });

  test("setInputValue replaces one register and keeps the columns", () => {
    const outputs = calculated([10, 20, 30]);
    state().setInputValue(2, 65535);
    expect(state().inputs).toEqual([10, 20, 65535]);
    expect(state().outputs).toBe(outputs);
  });

  test("calculate keeps the register list", () => {
    enter([1, 2]);
    const inputs = state().inputs;
    state().calculate();
    expect(state().inputs).toBe(inputs);
  });

  test("limpar resets everything, and a second limpar changes nothing", () => {
    calculated([1, 2, 3, 4, 5]);
    state().limpar();
    expect(state().inputs).toEqual([0]);
    for (const key of outputKeys) expect(state().outputs[key]).toEqual([]);
    const reset = state();
    state().limpar();
    expect(state()).toBe(reset);
  });

  // Calls that leave nothing to change must leave the very same record, so
  // no view redraws.
  test.each([
    ["setInputValue with the value already there", () => calculated([10, 20]), () => state().setInputValue(1, 20)],
    ["calculate twice on the same registers", () => calculated([10, 20]), () => state().calculate()],
    ["limpar after limpar", () => state().limpar(), () => state().limpar()],
    ["limpar on a fresh store", () => {}, () => state().limpar()],
  ])("%s leaves the state in place", (_name, setup, operation) => {
    setup();
    const before = state();
    let notified = 0;
    const unsubscribe = useCalculator.subscribe(() => notified++);
    operation();
    unsubscribe();
    expect(state()).toBe(before);
    expect(notified).toBe(0);
  });

  test("a repeated calculate keeps the columns whose texts did not change", () => {
    const before = calculated([0x3f80, 0, 5]);
    state().setInputValue(2, 6);
    state().calculate();
    const after = state().outputs;
    expect(after).not.toBe(before);
    for (const key of ["hex", "u16", "i16"] as const) expect(after[key]).not.toBe(before[key]);
    for (const key of ["u32", "i32", "f32", "u64", "i64", "f64"] as const) expect(after[key]).toBe(before[key]);
  });

  // A value the page never produces, or an index holding no register, must
  // not reach the registers.
  test.each([
    ["value -1", 0, -1],
    ["value 65536", 0, 65536],
    ["value 1.5", 0, 1.5],
    ["value NaN", 0, NaN],
    ["value Infinity", 0, Infinity],
    ["index past the end", 2, 5],
    ["negative index", -1, 5],
    ["fractional index", 0.5, 5],
  ])("setInputValue refuses %s", (_name, pos, value) => {
    enter([10, 20]);
    const before = state();
    state().setInputValue(pos, value);
    expect(state()).toBe(before);
    expect(state().inputs).toEqual([10, 20]);
  });

  test.each([
    ["past the end", 3],
    ["negative", -1],
  ])("removeInput with an index %s changes nothing", (_name, position) => {
    enter([10, 20, 30]);
    const before = state();
    state().removeInput(position);
    expect(state()).toBe(before);
  });
});
