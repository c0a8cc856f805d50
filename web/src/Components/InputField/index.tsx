import { useLayoutEffect, useRef, useState, type Ref } from "react";
import IconButton from "@mui/material/IconButton";
import InputAdornment from "@mui/material/InputAdornment";
import FormControl from "@mui/material/FormControl";
import InputLabel from "@mui/material/InputLabel";
import OutlinedInput from "@mui/material/OutlinedInput";
import { createSvgIcon } from "@mui/material/utils";
import {
  NumberFormatBase,
  useNumericFormat,
  type ChangeMeta,
  type NumberFormatValues,
  type SourceInfo,
} from "react-number-format";
import { useCalculator } from "../Calculator";

const RemoveIcon = createSvgIcon(<path d="M19 13H5v-2h14v2z" />, "Remove");

const maxRegisterValue = 65535;

/**
 * Reduces the text the input holds after an edit to the register's digits.
 * `change` tells what the edit replaced (`from`, in the text before) with
 * what (`to`, in `text`); without it the text is only cleaned.
 */
export function registerDigits(text: string, change?: ChangeMeta): string {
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

/** What the number formatter hands its input, plus the register's own switches. */
export interface CustomInputProps {
  memoriaAtual: number;
  desativaRemover: boolean;
  value?: string | number | readonly string[];
  type?: string;
  inputMode?: "numeric";
  onChange?: React.ChangeEventHandler<HTMLInputElement>;
  onKeyDown?: React.KeyboardEventHandler<HTMLInputElement>;
  onMouseUp?: React.MouseEventHandler<HTMLInputElement>;
  onFocus?: React.FocusEventHandler<HTMLInputElement>;
  onBlur?: React.FocusEventHandler<HTMLInputElement>;
  ref?: Ref<HTMLInputElement>;
}

/** The labelled outlined field with its remove button. */
export function CustomInput({
  memoriaAtual,
  desativaRemover,
  value,
  type,
  inputMode,
  onChange,
  onKeyDown,
  onMouseUp,
  onFocus,
  onBlur,
  ref,
}: CustomInputProps) {
  const removeInput = useCalculator((s) => s.removeInput);
  const id = `outlined-input-${memoriaAtual}`;
  const label = `Memória ${memoriaAtual}`;
  // The outlined field drawn from its parts: the all-in-one text field would
  // also bring the whole select machinery into the bundle.
  return (
    <FormControl fullWidth variant="outlined">
      <InputLabel htmlFor={id}>{label}</InputLabel>
      <OutlinedInput
        id={id}
        label={label}
        type={type}
        value={value}
        onChange={onChange}
        onFocus={onFocus}
        onBlur={onBlur}
        inputRef={ref}
        inputProps={{ inputMode, onKeyDown, onMouseUp }}
        endAdornment={
          <InputAdornment position="end">
            <IconButton aria-label={`Remover ${label}`} disabled={desativaRemover} onClick={() => removeInput(memoriaAtual)}>
              <RemoveIcon />
            </IconButton>
          </InputAdornment>
        }
      />
    </FormControl>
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

/** One register field: keeps its own text and lets only register values through. */
export function ControlledInputField({ value, index, onChange, disableRemove }: ControlledInputFieldProps) {
  const [text, setText] = useState(() => String(value));
  const inputRef = useRef<HTMLInputElement>(null);

  // The text follows the store after every change of its state, not after the
  // field's own edits: an emptied field whose register already held 0 changes
  // nothing and so stays empty until something else changes. A focused field
  // only takes over the value right after the user emptied it; the caret then
  // goes in front of the new text, so a digit typed next lands before the 0.
  const storeState = useCalculator();
  const caretToStart = useRef(false);
  // The store's state object is the trigger on purpose (see above), and the
  // text is set here, before paint, so no frame shows the old text.
  useLayoutEffect(() => {
    if (numberOf(text) === value) return;
    caretToStart.current = inputRef.current === document.activeElement;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setText(String(value));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [storeState]);
  useLayoutEffect(() => {
    if (!caretToStart.current) return;
    caretToStart.current = false;
    inputRef.current?.setSelectionRange(0, 0);
  }, [text]);

  const numeric = useNumericFormat<CustomInputProps>({
    customInput: CustomInput,
    getInputRef: inputRef,
    memoriaAtual: index,
    desativaRemover: disableRemove,
    value: text,
    valueIsNumericString: true,
    allowNegative: false,
    decimalScale: 0,
    allowLeadingZeros: false,
    isAllowed: ({ floatValue }: NumberFormatValues) => withValueLimit(floatValue),
    onValueChange: (values: NumberFormatValues, { source }: SourceInfo) => {
      // Taking over the stored value is no edit and reports nothing.
      if (source !== "event") return;
      setText(values.value);
      onChange(index, numberOf(values.value));
    },
  });

  // NumericFormat's behaviour with our own clean-up of the edited text: its
  // own drops a point only when it is the one character typed, so it would
  // read 12 with .5 pasted behind it as 12 and keep the 2 of 12 when a point
  // is typed over the 1.
  return (
    <NumberFormatBase<CustomInputProps>
      {...numeric}
      removeFormatting={(inputValue: string, change?: ChangeMeta) => registerDigits(inputValue, change)}
    />
  );
}
