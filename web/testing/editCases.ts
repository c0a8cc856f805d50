import { readFileSync } from "node:fs";

// The edit cases of a register field (tests/shared/edit-cases.json), one table
// for the field's logic in Vitest (src/Components/InputField/textModel.test.ts),
// its Chromium test (e2e/input-field.e2e.ts) and the WebKitGTK test of the
// program's web view (tests/webview/input_field_test.cpp, which reads the JSON
// itself), so that all are held to the same table.
// `keys` are key names as Playwright knows them, pressed after `start` has
// been typed (the caret at its end); "paste:<text>" puts the text on the
// clipboard and presses Control+V. `caret` is left out where the caret is left
// open, `blurred` where the text after focus loss equals `text`; `stored` is
// the Word cell of the register after a calculation.
export interface EditCase {
  name: string;
  start: string;
  keys: string[];
  text: string;
  caret?: number;
  blurred?: string;
  stored: string;
}

export const editCases = JSON.parse(readFileSync(new URL("../../tests/shared/edit-cases.json", import.meta.url), "utf8")) as EditCase[];
