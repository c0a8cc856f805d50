// The register field's text with no DOM: what an edit makes of it, which
// numbers it lets through, what it keeps on focus loss and how it follows the
// store. The views in index.tsx drive it from the input's events.
const maxRegisterValue = 65535;

/** A span of the field's text, in UTF-16 positions. */
export interface TextRange {
  start: number;
  end: number;
}

/** One edit of the field's text: `from` in the text before was replaced by `to` in the text after. */
export interface TextChange {
  from: TextRange;
  to: TextRange;
}

/**
 * Reduces the text the input holds after an edit to the register's digits.
 * `change` tells what the edit replaced (`from`, in the text before) with
 * what (`to`, in `text`); without it the text is only cleaned.
 */
export function registerDigits(text: string, change?: TextChange): string {
  let digits = text;
  // A point typed or pasted at the caret is taken for a slip and dropped on
  // its own, so 12 with .5 pasted behind it reads 125, not 12.
  if (
    change !== undefined &&
    change.from.start === change.from.end &&
    change.to.end > change.to.start &&
    digits[change.to.start] === "."
  ) {
    digits = digits.slice(0, change.to.start) + digits.slice(change.to.start + 1);
  }
  digits = digits.replaceAll("-", "");
  // A register holds whole numbers: any fraction goes.
  const point = digits.indexOf(".");
  if (point !== -1) digits = digits.slice(0, point);
  return digits.replace(/[^0-9]/g, "");
}

/** The field's acceptance test: no number at all, or one that fits a register. */
export function withValueLimit(value: number | undefined): boolean {
  return value === undefined || value <= maxRegisterValue;
}

/** The number of a field's text: the digits read in base 10, nothing for no digits. */
export function numberOf(text: string): number | undefined {
  return text === "" ? undefined : Number(text);
}

/** One input event as it reaches the field. */
export interface FieldInput {
  /** The kind of edit, as the event names it: insertText, insertFromPaste, deleteContentBackward, ... */
  inputType: string;
  /** The text the edit inserts; null for a deletion. */
  data: string | null;
}

/**
 * What the field shows after an edit: its new text with the caret, or, for a
 * refused edit, the text it had before with the caret at the start of the edit.
 */
export type FieldEdit = { refused: false; text: string; caret: number } | { refused: true; caret: number };

// The insertions replayed from the event: its data takes the place of the selection.
const insertions = new Set([
  "insertText",
  "insertReplacementText",
  "insertFromPaste",
  "insertFromPasteAsQuotation",
  "insertFromDrop",
  "insertFromYank",
]);

const toStart = (_text: string, caret: number): TextRange => ({ start: 0, end: caret });
const toEnd = (text: string, caret: number): TextRange => ({ start: caret, end: text.length });
const nothing = (_text: string, caret: number): TextRange => ({ start: caret, end: caret });

// What a deletion takes from the caret when nothing is selected (with a
// selection, every deletion takes the selection). The text holds digits only,
// so a word or a line is all of the text on that side of the caret.
const deletions = new Map<string, (text: string, caret: number) => TextRange>([
  ["deleteContentBackward", (_text, caret) => ({ start: Math.max(caret - 1, 0), end: caret })],
  ["deleteContentForward", (text, caret) => ({ start: caret, end: Math.min(caret + 1, text.length) })],
  ["deleteWordBackward", toStart],
  ["deleteSoftLineBackward", toStart],
  ["deleteHardLineBackward", toStart],
  ["deleteWordForward", toEnd],
  ["deleteSoftLineForward", toEnd],
  ["deleteHardLineForward", toEnd],
  ["deleteEntireSoftLine", (text) => ({ start: 0, end: text.length })],
  ["deleteByCut", nothing],
  ["deleteByDrag", nothing],
  ["deleteContent", nothing],
]);

/**
 * One edit of the field, replayed on its text: `text` and `selection` as they
 * were before the event, `input` the event. The result is filtered by
 * `registerDigits` and checked by `withValueLimit`; the caret stands behind
 * the digits that stood in front of it. Undo, redo, an input method's
 * composition and any other kind that the event does not describe are taken
 * from `after`, the text the engine shows once it has made the edit, as a
 * replacement of the whole text; without `after` they are refused.
 */
export function editField(text: string, selection: TextRange, input: FieldInput, after?: string): FieldEdit {
  const deletion = deletions.get(input.inputType);
  let from: TextRange;
  let inserted: string;
  if (insertions.has(input.inputType) && input.data !== null) {
    from = selection;
    inserted = input.data;
  } else if (deletion !== undefined) {
    from = selection.start === selection.end ? deletion(text, selection.start) : selection;
    inserted = "";
  } else if (after !== undefined) {
    from = { start: 0, end: text.length };
    inserted = after;
  } else {
    return { refused: true, caret: selection.start };
  }
  const edited = text.slice(0, from.start) + inserted + text.slice(from.end);
  const change = { from, to: { start: from.start, end: from.start + inserted.length } };
  const digits = registerDigits(edited, change);
  if (!withValueLimit(numberOf(digits))) return { refused: true, caret: from.start };
  return { refused: false, text: digits, caret: registerDigits(edited.slice(0, change.to.end), change).length };
}

/**
 * The text a field shows once the store's state has changed: its own while
 * it stands for the stored value (leading zeros and all), else the stored value.
 */
function storedText(text: string, value: number): string {
  return numberOf(text) === value ? text : String(value);
}

/** A field's new text after a change of the store's state, and whether its caret goes in front of it. */
export interface StoreSync {
  text: string;
  caretToStart: boolean;
}

/**
 * What a change of the store's state does to a field that shows `text` for
 * the stored `value`: nothing while the text stands for the value; else the
 * text gives way to the value, and a focused field (which happens only right
 * after the user emptied it) gets its caret in front of the new text, so a
 * digit typed next lands before the 0.
 */
export function syncWithStore(text: string, value: number, focused: boolean): StoreSync | undefined {
  const shown = storedText(text, value);
  return shown === text ? undefined : { text: shown, caretToStart: focused };
}

/** The text a field keeps when it loses the focus: no leading zeros. */
export function withoutLeadingZeros(text: string): string {
  return text.replace(/^0+(?=\d)/, "");
}
