import fc from "fast-check";
import { describe, expect, test } from "vitest";
import { decodeRegisters, defaultOutputs, useCalculator, type Calculator, type Outputs } from "./index";
import { referenceDecode } from "./referenceDecoder";
import { calculated, resetStore } from "./testSupport";

const state = () => useCalculator.getState();

// Register words with the bit patterns that matter for floats and signs
// (zero, all ones, sign bit alone, infinity and NaN exponents, subnormal
// mantissas) drawn far more often than uniform sampling would.
const word = fc.oneof(
  { weight: 3, arbitrary: fc.integer({ min: 0, max: 0xffff }) },
  { weight: 1, arbitrary: fc.constantFrom(0, 1, 0x7fff, 0x8000, 0xffff, 0x7f80, 0xff80, 0x7ff0, 0xfff0, 0x7fc0) },
);
const registerList = fc.array(word, { minLength: 1, maxLength: 16 });

describe("decoding agrees with an independent decoder", () => {
  test("text for text, absent for absent", () => {
    fc.assert(
      fc.property(registerList, (registers) => {
        expect(decodeRegisters(registers)).toEqual(referenceDecode(registers));
      }),
      { numRuns: 2000 },
    );
  });

  test("through the store", () => {
    fc.assert(
      fc.property(registerList, (registers) => {
        resetStore();
        expect(calculated(registers)).toEqual(referenceDecode(registers));
      }),
      { numRuns: 300 },
    );
  });
});

// The page's operations, with the limits the page itself keeps: at most 16
// registers, never fewer than one. setInputValue also gets values the page
// never sends, which the store must refuse.
type Step =
  | { op: "setInputValue"; pos: number; value: number }
  | { op: "increaseInputs" }
  | { op: "removeInput"; pos: number }
  | { op: "calculate" }
  | { op: "limpar" };

const step: fc.Arbitrary<Step> = fc.oneof(
  {
    weight: 4,
    arbitrary: fc.record({
      op: fc.constant("setInputValue" as const),
      pos: fc.nat(15),
      value: fc.oneof(
        { weight: 6, arbitrary: word },
        { weight: 1, arbitrary: fc.constantFrom(-1, 65536, 0.5, 12.25, NaN, Infinity, -Infinity) },
      ),
    }),
  },
  { weight: 3, arbitrary: fc.constant({ op: "increaseInputs" as const }) },
  { weight: 2, arbitrary: fc.record({ op: fc.constant("removeInput" as const), pos: fc.nat(15) }) },
  { weight: 2, arbitrary: fc.constant({ op: "calculate" as const }) },
  { weight: 1, arbitrary: fc.constant({ op: "limpar" as const }) },
);

interface Model {
  inputs: number[];
  outputs: Outputs;
}

// Applies one step to the model and to the store; steps the page cannot make
// are skipped. Returns the members that must keep their identity, or "all"
// when the whole record must stay in place.
function apply(model: Model, s: Step): "all" | (keyof Calculator)[] {
  const n = model.inputs.length;
  switch (s.op) {
    case "setInputValue": {
      const pos = s.pos % n;
      state().setInputValue(pos, s.value);
      const valid = Number.isInteger(s.value) && s.value >= 0 && s.value <= 0xffff;
      if (!valid || model.inputs[pos] === s.value) return "all";
      model.inputs[pos] = s.value;
      return ["outputs"];
    }
    case "increaseInputs":
      if (n >= 16) return "all";
      state().increaseInputs();
      model.inputs.push(0);
      return ["outputs"];
    case "removeInput": {
      if (n <= 1) return "all";
      const pos = s.pos % n;
      state().removeInput(pos);
      model.inputs.splice(pos, 1);
      return ["outputs"];
    }
    case "calculate": {
      state().calculate();
      const next = referenceDecode(model.inputs);
      const same = JSON.stringify(next) === JSON.stringify(model.outputs);
      model.outputs = next;
      return same ? "all" : ["inputs"];
    }
    case "limpar": {
      state().limpar();
      const same = n === 1 && model.inputs[0] === 0 && JSON.stringify(model.outputs) === JSON.stringify(defaultOutputs);
      model.inputs = [0];
      model.outputs = defaultOutputs;
      return same ? "all" : [];
    }
  }
}

describe("the store under random sequences of operations", () => {
  test("follows a plain model step by step", () => {
    fc.assert(
      fc.property(fc.array(step, { maxLength: 60 }), (steps) => {
        resetStore();
        const model: Model = { inputs: [0], outputs: defaultOutputs };
        for (const s of steps) {
          const before = state();
          const kept = apply(model, s);
          const after = state();

          if (kept === "all") expect(after).toBe(before);
          else for (const member of kept) expect(after[member]).toBe(before[member]);

          expect(after.inputs).toEqual(model.inputs);
          expect(after.inputs.length).toBeGreaterThanOrEqual(1);
          expect(after.inputs.length).toBeLessThanOrEqual(16);
          for (const value of after.inputs) {
            expect(Number.isInteger(value) && value >= 0 && value <= 0xffff).toBe(true);
          }
          expect(after.outputs).toEqual(model.outputs);
        }
      }),
      { numRuns: 1000 },
    );
  });
});
