import { useLayoutEffect, useRef, useState, type Ref } from "react";
import { IconButton } from "../../material/buttons";
import { createSvgIcon } from "../../material/icons";
import { classNames } from "../../material/classNames";
import { useCalculator } from "../Calculator";

const RemoveIcon = createSvgIcon("M19 13H5v-2h14v2z");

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
export function storedText(text: string, value: number): string {
  return numberOf(text) === value ? text : String(value);
}

/** The text a field keeps when it loses the focus: no leading zeros. */
export function withoutLeadingZeros(text: string): string {
  return text.replace(/^0+(?=\d)/, "");
}

/** What the field hands its text input, plus the register's own switches. */
export interface CustomInputProps {
  memoriaAtual: number;
  desativaRemover: boolean;
  value: string;
  type?: string;
  inputMode?: "numeric";
  onChange?: React.ChangeEventHandler<HTMLInputElement>;
  onBlur?: React.FocusEventHandler<HTMLInputElement>;
  ref?: Ref<HTMLInputElement>;
}

/**
 * The labelled outlined field with its remove button. The label rests inside
 * the empty field and floats into the notch of the outline while the field
 * has focus or text.
 */
export function CustomInput({
  memoriaAtual,
  desativaRemover,
  value,
  type,
  inputMode,
  onChange,
  onBlur,
  ref,
}: CustomInputProps) {
  const removeInput = useCalculator((s) => s.removeInput);
  const [focused, setFocused] = useState(false);
  const id = `outlined-input-${memoriaAtual}`;
  const label = `Memória ${memoriaAtual}`;
  const shrink = focused || value !== "";
  return (
    <div className="MuiFormControl-root MuiFormControl-fullWidth">
      <label
        data-shrink={shrink}
        htmlFor={id}
        className={classNames("MuiInputLabel-root", shrink && "MuiInputLabel-shrink", focused && "Mui-focused")}
      >
        {label}
      </label>
      {/* A click on the field's frame puts the caret into its input. */}
      <div
        className={classNames("MuiOutlinedInput-root", focused && "Mui-focused")}
        onClick={(event) => {
          if (event.target === event.currentTarget) event.currentTarget.querySelector("input")?.focus();
        }}
      >
        <input
          aria-invalid="false"
          id={id}
          type={type}
          inputMode={inputMode}
          className="MuiOutlinedInput-input"
          value={value}
          onChange={onChange}
          onFocus={() => setFocused(true)}
          onBlur={(event) => {
            onBlur?.(event);
            setFocused(false);
          }}
          ref={ref}
        />
        <div className="MuiInputAdornment-root MuiInputAdornment-positionEnd">
          <IconButton
            component="button"
            aria-label={`Remover ${label}`}
            disabled={desativaRemover}
            onClick={() => removeInput(memoriaAtual)}
          >
            <RemoveIcon />
          </IconButton>
        </div>
        <fieldset aria-hidden="true" className="MuiOutlinedInput-notchedOutline">
          <legend>
            <span>{label}</span>
          </legend>
        </fieldset>
      </div>
    </div>
  );
}

export interface ControlledInputFieldProps {
  value: number;
  index: number;
  onChange: (index: number, value: number | undefined) => void;
  disableRemove: boolean;
}

/** One register field: keeps its own text and lets only register values through. */
export function ControlledInputField({ value, index, onChange, disableRemove }: ControlledInputFieldProps) {
  const [text, setText] = useState(() => String(value));
  const inputRef = useRef<HTMLInputElement>(null);

  // The text follows the store after every change of its state, not after the
  // field's own edits: an emptied field whose register already held 0 changes
  // nothing and so stays empty until something else changes. A focused field
  // only takes over the value right after the user emptied it; the caret then
  // goes in front of the new text, so a digit typed next lands before the 0.
  // The caret is placed in the commit that shows the new text, so its effect
  // comes first and does not act on the commit that asked for it.
  const storeState = useCalculator();
  const caretToStart = useRef(false);
  useLayoutEffect(() => {
    if (!caretToStart.current) return;
    caretToStart.current = false;
    inputRef.current?.setSelectionRange(0, 0);
  }, [text]);
  // The store's state object is the trigger on purpose (see above), and the
  // text is set here, before paint, so no frame shows the old text.
  useLayoutEffect(() => {
    const shown = storedText(text, value);
    if (shown === text) return;
    caretToStart.current = inputRef.current === document.activeElement;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setText(shown);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [storeState]);

  // The selection an edit starts from: an input event only tells what the
  // text became, and a deletion or a paste acts on what was selected.
  const selected = useRef<TextRange>({ start: 0, end: 0 });
  useLayoutEffect(() => {
    const input = inputRef.current;
    if (input === null) return;
    const remember = () => {
      const start = input.selectionStart ?? 0;
      selected.current = { start, end: input.selectionEnd ?? start };
    };
    input.addEventListener("beforeinput", remember);
    return () => input.removeEventListener("beforeinput", remember);
  }, []);

  // The edit is replayed on the field's own text (editField) and its outcome
  // written back to the input at once, so the input never shows a character
  // the field does not keep. A drop lands where the pointer let go, not at
  // the selection; the engine selects what it dropped.
  const edit = (event: React.ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const { inputType = "", data = null } = event.nativeEvent as InputEvent;
    const dropped = input.selectionStart ?? 0;
    const selection = inputType === "insertFromDrop" ? { start: dropped, end: dropped } : selected.current;
    const result = editField(text, selection, { inputType, data }, input.value);
    const shown = result.refused ? text : result.text;
    input.value = shown;
    input.setSelectionRange(result.caret, result.caret);
    if (shown === text) return;
    setText(shown);
    onChange(index, numberOf(shown));
  };

  // Leading zeros are kept while typing and go when the input loses focus.
  const leave = () => {
    const trimmed = withoutLeadingZeros(text);
    if (trimmed === text) return;
    setText(trimmed);
    onChange(index, numberOf(trimmed));
  };

  return (
    <CustomInput
      memoriaAtual={index}
      desativaRemover={disableRemove}
      value={text}
      type="text"
      inputMode="numeric"
      onChange={edit}
      onBlur={leave}
      ref={inputRef}
    />
  );
}
