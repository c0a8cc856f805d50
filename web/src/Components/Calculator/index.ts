import { create } from "zustand";

/*
 * The conversion store: the register list, the nine result columns and the
 * five operations on them, plus the pure decoding and text functions.
 *
 * Result columns are sparse lists. Element r of a column is the text of the
 * value that starts at register r, or `undefined` when no value of that kind
 * starts there (a 32-bit value only at even r with a partner register, a
 * 64-bit value only at multiples of 4 with three more registers behind it).
 * `undefined` is never a text, so an absent cell is always told apart from an
 * empty one. A freshly calculated column has one slot per register; a column
 * may be shorter than the register list (empty after a reset, or longer than
 * it after registers were removed), and any index past its end is absent too.
 */

/** The nine result kinds, in the order of `defaultOutputs`. */
export const outputKeys = ["hex", "i16", "u16", "i32", "u32", "f32", "i64", "u64", "f64"] as const;

export type OutputKey = (typeof outputKeys)[number];

export type SparseList = readonly (string | undefined)[];

export type Outputs = Readonly<Record<OutputKey, SparseList>>;

export interface Calculator {
  readonly inputs: readonly number[];
  readonly outputs: Outputs;
  setInputValue: (pos: number, value: number) => void;
  increaseInputs: () => void;
  removeInput: (position: number) => void;
  calculate: () => void;
  limpar: () => void;
}

const emptyList: SparseList = Object.freeze([]);

export const defaultOutputs: Outputs = Object.freeze({
  hex: emptyList,
  i16: emptyList,
  u16: emptyList,
  i32: emptyList,
  u32: emptyList,
  f32: emptyList,
  i64: emptyList,
  u64: emptyList,
  f64: emptyList,
});

const initialInputs: readonly number[] = Object.freeze([0]);

/** Upper-case base 16, no prefix and no padding: 4059 -> "FDB". */
export function hexText(value: number): string {
  return value.toString(16).toUpperCase();
}

/** Base 10 with every digit kept; 64-bit values come in as bigint. */
export function integerText(value: number | bigint): string {
  return value.toString();
}

/** The engine's shortest round-trip form: "NaN", "0" for -0, "Infinity", 1e+21 and up in exponent form. */
export function floatText(value: number): string {
  return value.toString();
}

function isRegisterValue(value: number): boolean {
  return Number.isInteger(value) && value >= 0 && value <= 0xffff;
}

/** Decodes the registers big-endian into nine fresh columns, one slot per register. */
export function decodeRegisters(inputs: readonly number[]): Outputs {
  const n = inputs.length;
  const view = new DataView(new ArrayBuffer(2 * n));
  inputs.forEach((value, r) => view.setUint16(2 * r, value));

  const columns = Object.fromEntries(
    outputKeys.map((key) => [key, new Array<string | undefined>(n).fill(undefined)]),
  ) as Record<OutputKey, (string | undefined)[]>;

  for (let r = 0; r < n; r++) {
    const i = 2 * r;
    columns.hex[r] = hexText(view.getUint16(i));
    columns.u16[r] = integerText(view.getUint16(i));
    columns.i16[r] = integerText(view.getInt16(i));
    if (r % 2 === 0 && r + 1 < n) {
      columns.u32[r] = integerText(view.getUint32(i));
      columns.i32[r] = integerText(view.getInt32(i));
      columns.f32[r] = floatText(view.getFloat32(i));
    }
    if (r % 4 === 0 && r + 3 < n) {
      columns.u64[r] = integerText(view.getBigUint64(i));
      columns.i64[r] = integerText(view.getBigInt64(i));
      columns.f64[r] = floatText(view.getFloat64(i));
    }
  }
  return columns;
}

function sameList(a: SparseList, b: SparseList): boolean {
  return a.length === b.length && a.every((text, i) => text === b[i]);
}

// Keeps every column (and the whole record) that comes out equal to the
// current one, so a repeated calculation redraws nothing.
function shareUnchanged(current: Outputs, next: Outputs): Outputs {
  const merged = Object.fromEntries(
    outputKeys.map((key) => [key, sameList(current[key], next[key]) ? current[key] : next[key]]),
  ) as Record<OutputKey, SparseList>;
  return outputKeys.every((key) => merged[key] === current[key]) ? current : merged;
}

export const useCalculator = create<Calculator>()((set) => ({
  inputs: initialInputs,
  outputs: defaultOutputs,

  // A value that is not a register word, or an index that holds no register,
  // leaves the state as it is.
  setInputValue: (pos, value) =>
    set((s) => {
      if (!isRegisterValue(value) || !Number.isInteger(pos) || pos < 0 || pos >= s.inputs.length) return s;
      if (s.inputs[pos] === value) return s;
      return { inputs: s.inputs.map((old, i) => (i === pos ? value : old)) };
    }),

  increaseInputs: () => set((s) => ({ inputs: [...s.inputs, 0] })),

  removeInput: (position) =>
    set((s) => {
      if (!Number.isInteger(position) || position < 0 || position >= s.inputs.length) return s;
      return { inputs: s.inputs.filter((_, i) => i !== position) };
    }),

  // The columns are rebuilt from the current registers only, so no text from
  // an earlier calculation survives for a register that is gone.
  calculate: () =>
    set((s) => {
      const outputs = shareUnchanged(s.outputs, decodeRegisters(s.inputs));
      return outputs === s.outputs ? s : { outputs };
    }),

  limpar: () =>
    set((s) => {
      const inputs = s.inputs.length === 1 && s.inputs[0] === 0 ? s.inputs : initialInputs;
      const outputs = shareUnchanged(s.outputs, defaultOutputs);
      return inputs === s.inputs && outputs === s.outputs ? s : { inputs, outputs };
    }),
}));
