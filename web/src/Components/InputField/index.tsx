import { useLayoutEffect, useRef, useState, type Ref } from "react";
import { IconButton } from "../../material/buttons";
import { createSvgIcon } from "../../material/icons";
import { classNames } from "../../material/classNames";
import { useCalculator } from "../Calculator";
import { editField, numberOf, syncWithStore, withoutLeadingZeros, type TextRange } from "./textModel";

const RemoveIcon = createSvgIcon("M19 13H5v-2h14v2z");

/** What the field hands its text input, plus the register's own switches. */
export interface CustomInputProps {
  memoriaAtual: number;
  desativaRemover: boolean;
  value: string;
  onChange: React.ChangeEventHandler<HTMLInputElement>;
  onBlur: React.FocusEventHandler<HTMLInputElement>;
  ref: Ref<HTMLInputElement>;
}

/**
 * The labelled outlined field with its remove button. The label rests inside
 * the empty field and floats into the notch of the outline while the field
 * has focus or text.
 */
export function CustomInput({ memoriaAtual, desativaRemover, value, onChange, onBlur, ref }: CustomInputProps) {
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
        {/* A plain text input is required: the field replays each edit on its own
            text and places the caret, and a number input has no selection to read or set. */}
        <input
          id={id}
          type="text"
          inputMode="numeric"
          className="MuiOutlinedInput-input"
          value={value}
          onChange={onChange}
          onFocus={() => setFocused(true)}
          onBlur={(event) => {
            onBlur(event);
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

  // The text follows the store (syncWithStore) after every change of its
  // state, not after the field's own edits: an emptied field whose register
  // already held 0 changes nothing and so stays empty until something else
  // changes. The caret is placed in the commit that shows the new text, so
  // its effect comes first and does not act on the commit that asked for it.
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
    const synced = syncWithStore(text, value, inputRef.current === document.activeElement);
    if (synced === undefined) return;
    caretToStart.current = synced.caretToStart;
    setText(synced.text);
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
      onChange={edit}
      onBlur={leave}
      ref={inputRef}
    />
  );
}
