import { describe, expect, test } from "vitest";
import { editCases } from "../../../testing/editCases";
import {
  editField,
  numberOf,
  registerDigits,
  syncWithStore,
  withValueLimit,
  withoutLeadingZeros,
  type FieldEdit,
  type FieldInput,
  type StoreSync,
  type TextChange,
  type TextRange,
} from "./textModel";

// A focused register field on a page with one register, driven by the keys
// of the shared table. The selection keys move the selection as a text input
// does; every other key is the input event an engine sends for it, replayed
// by editField. An accepted change of the text is stored (an empty text as
// 0), and a change of the store syncs the field with it, as the page does
// after every change of its state.
class Field {
  text = "0";
  stored = 0;
  private focused = true;
  private anchor = 0;
  private focus = 0;

  get caret(): number | undefined {
    return this.anchor === this.focus ? this.focus : undefined;
  }

  press(key: string): void {
    const selection = { start: Math.min(this.anchor, this.focus), end: Math.max(this.anchor, this.focus) };
    const length = this.text.length;
    // An arrow collapses a selection to its side; Shift moves the focus end only.
    const collapsed = selection.start === selection.end;
    const left = collapsed ? Math.max(selection.start - 1, 0) : selection.start;
    const right = collapsed ? Math.min(selection.end + 1, length) : selection.end;
    const moves: Record<string, [number, number]> = {
      Home: [0, 0],
      End: [length, length],
      ArrowLeft: [left, left],
      ArrowRight: [right, right],
      "Shift+ArrowLeft": [this.anchor, Math.max(this.focus - 1, 0)],
      "Shift+ArrowRight": [this.anchor, Math.min(this.focus + 1, length)],
      "Control+A": [0, length],
    };
    const move = moves[key];
    if (move === undefined) this.input(selection, inputOf(key));
    else [this.anchor, this.focus] = move;
  }

  blur(): void {
    this.focused = false;
    this.show(withoutLeadingZeros(this.text), 0);
  }

  private input(selection: TextRange, input: FieldInput): void {
    const result = editField(this.text, selection, input);
    this.show(result.refused ? this.text : result.text, result.caret);
  }

  private show(text: string, caret: number): void {
    this.anchor = this.focus = caret;
    if (text === this.text) return;
    this.text = text;
    const value = numberOf(text) ?? 0;
    if (value === this.stored) return;
    this.stored = value;
    const synced = syncWithStore(this.text, value, this.focused);
    if (synced === undefined) return;
    this.text = synced.text;
    if (synced.caretToStart) this.anchor = this.focus = 0;
  }
}

function inputOf(key: string): FieldInput {
  if (key.startsWith("paste:")) return { inputType: "insertFromPaste", data: key.slice("paste:".length) };
  const kinds: Record<string, string> = {
    Backspace: "deleteContentBackward",
    Delete: "deleteContentForward",
    "Control+X": "deleteByCut",
  };
  const kind = kinds[key];
  if (kind !== undefined) return { inputType: kind, data: null };
  if (key.length !== 1) throw new Error(`no input event for the key ${key}`);
  return { inputType: "insertText", data: key };
}

describe("the shared edit cases", () => {
  test.each(editCases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const field = new Field();
    for (const key of ["Control+A", ...c.start]) field.press(key);
    expect(field.text).toBe(c.start);
    for (const key of c.keys) field.press(key);
    expect(field.text).toBe(c.text);
    if (c.caret !== undefined) expect(field.caret).toBe(c.caret);
    field.blur();
    expect(field.text).toBe(c.blurred ?? c.text);
    expect(String(field.stored)).toBe(c.stored);
  });
});

// Kinds of edit that the keys of the table do not send.
describe("editField", () => {
  const at = (start: number, end = start): TextRange => ({ start, end });
  const kind = (inputType: string, data: string | null = null): FieldInput => ({ inputType, data });
  const shows = (text: string, caret: number): FieldEdit => ({ refused: false, text, caret });
  const refused = (caret: number): FieldEdit => ({ refused: true, caret });
  // name, text, selection, event, the engine's text after it; then the outcome
  test.each<[string, string, TextRange, FieldInput, string | undefined, FieldEdit]>([
    ["word deleted backwards: digits in front", "1234", at(2), kind("deleteWordBackward"), undefined, shows("34", 0)],
    ["line deleted forwards: digits behind", "1234", at(1), kind("deleteSoftLineForward"), undefined, shows("1", 1)],
    ["word deletion over a selection", "1234", at(1, 3), kind("deleteWordForward"), undefined, shows("14", 1)],
    ["Backspace at the start", "12", at(0), kind("deleteContentBackward"), undefined, shows("12", 0)],
    ["a point dropped behind 12", "12", at(2), kind("insertFromDrop", ".5"), undefined, shows("125", 3)],
    ["undo: the engine's text", "12", at(2), kind("historyUndo"), "1", shows("1", 1)],
    ["undo past the limit", "12", at(2), kind("historyUndo"), "70000", refused(0)],
    ["a composition: the engine's text", "12", at(2), kind("insertCompositionText", "3"), "123", shows("123", 3)],
    ["a kind with nothing to go by", "12", at(1), kind("insertTranspose"), undefined, refused(1)],
    ["paste past the limit over a selection", "123", at(1, 2), kind("insertFromPaste", "9999"), undefined, refused(1)],
  ])("%s", (_name, text, selection, input, after, result) => {
    expect(editField(text, selection, input, after)).toEqual(result);
  });
});

// After every change of the store's state, whoever made it.
describe("syncWithStore", () => {
  const becomes = (text: string, caretToStart: boolean): StoreSync => ({ text, caretToStart });
  // name, text, stored value, focused; then the outcome (nothing: the text stays)
  test.each<[string, string, number, boolean, StoreSync | undefined]>([
    ["the text of the value", "12", 12, true, undefined],
    ["leading zeros of the value", "007", 7, true, undefined],
    ["another value, not focused", "12", 5, false, becomes("5", false)],
    ["emptied with 0 stored, focused", "", 0, true, becomes("0", true)],
    ["emptied with 0 stored, not focused", "", 0, false, becomes("0", false)],
    ["zeros for another value", "000", 40, false, becomes("40", false)],
  ])("%s", (_name, text, value, focused, result) => {
    expect(syncWithStore(text, value, focused)).toEqual(result);
  });
});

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
