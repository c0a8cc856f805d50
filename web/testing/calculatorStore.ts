// Shared by the store's tests: a clean store before each test, and register
// lists entered the way the page enters them.
import { beforeEach } from "vitest";
import { useCalculator, type Outputs } from "../src/Components/Calculator/index";

const initial = useCalculator.getState();

export function resetStore(): void {
  useCalculator.setState(initial, true);
}

export function resetStoreBeforeEach(): void {
  beforeEach(resetStore);
}

/** "3F80 0000" -> [0x3f80, 0]. */
export function words(hex: string): number[] {
  return hex.split(/\s+/).map((word) => parseInt(word, 16));
}

/** Types the registers in through the operations, starting from the one register 0. */
export function enter(values: readonly number[]): void {
  const store = useCalculator.getState();
  values.forEach((value, pos) => {
    if (pos > 0) store.increaseInputs();
    store.setInputValue(pos, value);
  });
}

export function calculated(values: readonly number[]): Outputs {
  enter(values);
  useCalculator.getState().calculate();
  return useCalculator.getState().outputs;
}

/**
 * The texts of row r, by width: hex; u16, i16; u32, i32, f32; u64, i64, f64.
 * Not the results table's column order, which puts the three unsigned kinds
 * before the three signed ones and the two floating-point kinds last.
 */
export function row(outputs: Outputs, r: number): (string | undefined)[] {
  return (["hex", "u16", "i16", "u32", "i32", "f32", "u64", "i64", "f64"] as const).map((key) => outputs[key][r]);
}
