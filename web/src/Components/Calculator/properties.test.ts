import fc from "fast-check";
import { describe, expect, test } from "vitest";
import { decodeRegisters, defaultOutputs, outputKeys, useCalculator, type Calculator, type Outputs } from "./index";
import { referenceDecode } from "../../../testing/referenceDecoder";
import { calculated, resetStore } from "../../../testing/calculatorStore";

const state = () => useCalculator.getState();

// Register words with the bit patterns that matter for floats and signs
// (zero, all ones, sign bit alone, infinity and NaN exponents, subnormal
// mantissas) drawn far more often than uniform sampling would.
const word = fc.oneof(
  { weight: 3, arbitrary: fc.integer({ min: 0, max: 0xffff }) },
  { weight: 1, arbitrary: fc.constantFrom(0, 1, 0x7fff, 0x8000, 0xffff, 0x7f80, 0xff80, 0x7ff0, 0xfff0, 0x7fc0) },
);
const registerList = fc.array(word, { minLength: 1, maxLength: 16 });

// Thousands of cases: room for a machine busy with other work.
const long = { timeout: 30_000 };

describe("decoding agrees with an independent decoder", () => {
  test("text for text, absent for absent", long, () => {
    fc.assert(
      fc.property(registerList, (registers) => {
        expect(decodeRegisters(registers)).toEqual(referenceDecode(registers));
      }),
      { numRuns: 2000 },
    );
  });

  test("through the store", long, () => {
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

// Runs start with a burst of additions so that many reach the 16-register
// limit before the mixed steps.
const steps = fc
  .tuple(fc.nat(20), fc.array(step, { maxLength: 100, size: "max" }))
  .map(([grow, rest]): Step[] => [...Array<Step>(grow).fill({ op: "increaseInputs" }), ...rest]);

const sameText = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

interface Model {
  readonly inputs: readonly number[];
  readonly outputs: Outputs;
}

const initialModel: Model = { inputs: [0], outputs: defaultOutputs };

// Applies one step to the store and returns the model's next state; steps the
// page cannot make are skipped.
function apply(model: Model, s: Step): Model {
  const n = model.inputs.length;
  switch (s.op) {
    case "setInputValue": {
      const pos = s.pos % n;
      state().setInputValue(pos, s.value);
      const valid = Number.isInteger(s.value) && s.value >= 0 && s.value <= 0xffff;
      return valid ? { ...model, inputs: model.inputs.map((old, i) => (i === pos ? s.value : old)) } : model;
    }
    case "increaseInputs":
      if (n >= 16) return model;
      state().increaseInputs();
      return { ...model, inputs: [...model.inputs, 0] };
    case "removeInput": {
      if (n <= 1) return model;
      const pos = s.pos % n;
      state().removeInput(pos);
      return { ...model, inputs: model.inputs.filter((_, i) => i !== pos) };
    }
    case "calculate":
      state().calculate();
      return { ...model, outputs: referenceDecode(model.inputs) };
    case "limpar":
      state().limpar();
      return initialModel;
  }
}

// What is wrong with the store after one step, or undefined. Whatever the
// step left equal in the model must keep its identity in the store: the
// register list, each column, the column record and the whole record. Plain
// checks keep thousands of steps cheap.
function problem(before: Calculator, after: Calculator, was: Model, now: Model): string | undefined {
  const keptInputs = sameText(was.inputs, now.inputs);
  if (keptInputs && after.inputs !== before.inputs) return "inputs replaced though unchanged";
  const keptColumns = outputKeys.filter((key) => sameText(was.outputs[key], now.outputs[key]));
  const replaced = keptColumns.filter((key) => after.outputs[key] !== before.outputs[key]);
  if (replaced.length > 0) return `columns replaced though unchanged: ${replaced.join(", ")}`;
  const keptOutputs = keptColumns.length === outputKeys.length;
  if (keptOutputs && after.outputs !== before.outputs) return "outputs replaced though unchanged";
  if (keptInputs && keptOutputs && after !== before) return "record replaced though nothing changed";

  if (!sameText(after.inputs, now.inputs)) return `inputs ${JSON.stringify(after.inputs)}`;
  if (after.inputs.length < 1 || after.inputs.length > 16) return `length ${after.inputs.length}`;
  if (!after.inputs.every((value) => Number.isInteger(value) && value >= 0 && value <= 0xffff))
    return `register value out of range in ${JSON.stringify(after.inputs)}`;
  if (!sameText(after.outputs, now.outputs)) return `outputs ${JSON.stringify(after.outputs)}`;
  return undefined;
}

describe("the store under random sequences of operations", () => {
  test("follows a plain model step by step", long, () => {
    fc.assert(
      fc.property(steps, (sequence) => {
        resetStore();
        let model = initialModel;
        for (const s of sequence) {
          const before = state();
          const next = apply(model, s);
          expect(problem(before, state(), model, next), JSON.stringify(s)).toBeUndefined();
          model = next;
        }
      }),
      { numRuns: 1000 },
    );
  });
});
