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
  const filled = value !== "";
  const shrink = focused || filled;
  return (
    <div className="MuiFormControl-root MuiFormControl-fullWidth">
      <label
        data-shrink={shrink}
        htmlFor={id}
        className={classNames(
          "MuiFormLabel-root MuiInputLabel-root MuiInputLabel-animated MuiInputLabel-outlined",
          shrink && "MuiInputLabel-shrink",
          filled && "MuiFormLabel-filled",
          focused && "Mui-focused",
        )}
      >
        {label}
      </label>
      {/* A click on the field's frame puts the caret into its input. */}
      <div
        className={classNames(
          "MuiInputBase-root MuiOutlinedInput-root MuiInputBase-adornedEnd",
          focused && "Mui-focused",
        )}
        onClick={(event) => {
          if (event.target === event.currentTarget) event.currentTarget.querySelector("input")?.focus();
        }}
      >
        <input
          aria-invalid="false"
          id={id}
          type={type}
          inputMode={inputMode}
          className="MuiInputBase-input MuiOutlinedInput-input"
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

function numberOf(text: string): number | undefined {
  return text === "" ? undefined : Number(text);
}

/**
 * What an input event did to `before`, given the selection just before it
 * (`selected`) and the input's text and selection after it. Text is only
 * inserted or removed at the selection, so the text behind the caret is the
 * old text's tail; a drop selects what it inserted.
 */
function changeOf(before: string, selected: TextRange, input: HTMLInputElement, inputType: string): TextChange {
  const start = input.selectionStart ?? input.value.length;
  const end = input.selectionEnd ?? start;
  if (inputType === "insertFromDrop") return { from: { start, end: start }, to: { start, end } };
  const at = Math.min(selected.start, end);
  return { from: { start: at, end: before.length - (input.value.length - end) }, to: { start: at, end } };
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
    if (numberOf(text) === value) return;
    caretToStart.current = inputRef.current === document.activeElement;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setText(String(value));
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

  // The edited text is filtered and checked here and written back to the
  // input at once, with the caret behind the digits that stood in front of
  // it, so the input never shows a character the field does not keep.
  const edit = (event: React.ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const edited = input.value;
    const change = changeOf(text, selected.current, input, (event.nativeEvent as InputEvent).inputType ?? "");
    const digits = registerDigits(edited, change);
    if (!withValueLimit(numberOf(digits))) {
      input.value = text;
      input.setSelectionRange(change.from.start, change.from.start);
      return;
    }
    const caret = registerDigits(edited.slice(0, change.to.end), change).length;
    input.value = digits;
    input.setSelectionRange(caret, caret);
    if (digits === text) return;
    setText(digits);
    onChange(index, numberOf(digits));
  };

  // Leading zeros are kept while typing and go when the input loses focus.
  const leave = () => {
    const trimmed = text.replace(/^0+(?=\d)/, "");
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
