import { describe, expect, test } from "vitest";
import { decodeRegisters, floatText, hexText, integerText } from "./index";
import { words } from "../../../testing/calculatorStore";

/** "40490FDB" -> [0x4049, 0x0fdb]. */
const registersOf = (bits: string) => words(bits.match(/.{4}/g)!.join(" "));

describe("hexText", () => {
  test.each([
    [0, "0"],
    [10, "A"],
    [255, "FF"],
    [4059, "FDB"],
    [4096, "1000"],
    [16256, "3F80"],
    [65535, "FFFF"],
  ])("%i -> %s", (value, text) => {
    expect(hexText(value)).toBe(text);
  });
});

describe("integerText", () => {
  test.each([
    [0, "0"],
    [-32768, "-32768"],
    [4294967295, "4294967295"],
    [2n ** 63n, "9223372036854775808"],
    [-(2n ** 63n), "-9223372036854775808"],
    [2n ** 64n - 1n, "18446744073709551615"],
  ])("%s -> %s", (value, text) => {
    expect(integerText(value)).toBe(text);
  });
});

describe("floatText", () => {
  // Where the layout switches between plain digits and exponent form.
  test.each([
    [2147483648, "2147483648"],
    [3370280550400, "3370280550400"],
    [524288.1271972656, "524288.1271972656"],
    [1e21, "1e+21"],
    [1e20, "100000000000000000000"],
    [0.000001, "0.000001"],
    [0.00000099999999, "9.9999999e-7"],
    [-0, "0"],
    [-2.5, "-2.5"],
  ])("%s -> %s", (value, text) => {
    expect(floatText(value)).toBe(text);
  });
});

// Register bit patterns through the decoding to the cell text of row 0: the
// 64-bit integers must stay exact past 2^53, and a binary32 shows the digits
// of its exact binary64 widening.
describe("decoded cells", () => {
  test.each([
    ["8000", "u16", "32768"],
    ["8000", "i16", "-32768"],
    ["FFFFFFFFFFFFFFFF", "u64", "18446744073709551615"],
    ["FFFFFFFFFFFFFFFF", "i64", "-1"],
    ["8000000000000000", "u64", "9223372036854775808"],
    ["8000000000000000", "i64", "-9223372036854775808"],
    ["0000000000000001", "u64", "1"],
    ["001FFFFFFFFFFFFF", "u64", "9007199254740991"],
    ["0020000000000001", "u64", "9007199254740993"],
    ["7FFFFFFFFFFFFFFF", "i64", "9223372036854775807"],
    ["3F800000", "f32", "1"],
    ["41200000", "f32", "10"],
    ["40490FDB", "f32", "3.1415927410125732"],
    ["00000001", "f32", "1.401298464324817e-45"],
    ["7F7FFFFF", "f32", "3.4028234663852886e+38"],
    ["6258D727", "f32", "1.0000000200408773e+21"],
    ["3A83126F", "f32", "0.0010000000474974513"],
    ["358637BD", "f32", "9.999999974752427e-7"],
    ["7F800000", "f32", "Infinity"],
    ["FF800000", "f32", "-Infinity"],
    ["FFFFFFFF", "f32", "NaN"],
    ["7FC00000", "f32", "NaN"],
    ["7F800001", "f32", "NaN"],
    ["80000000", "f32", "0"],
    ["BF800000", "f32", "-1"],
    ["400921FB54442D18", "f64", "3.141592653589793"],
    ["8000000000000000", "f64", "0"],
    ["0001000200030004", "f64", "1.390713602454213e-309"],
    ["0000000000000001", "f64", "5e-324"],
    ["7FF0000000000000", "f64", "Infinity"],
    ["FFF0000000000000", "f64", "-Infinity"],
    ["7FF8000000000000", "f64", "NaN"],
    ["FFF0000000000001", "f64", "NaN"],
  ] as const)("registers %s as %s -> %s", (bits, key, text) => {
    expect(decodeRegisters(registersOf(bits))[key][0]).toBe(text);
  });
});
