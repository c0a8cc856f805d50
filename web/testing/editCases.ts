import { readFileSync } from "node:fs";

// The edit cases of a register field, tests/shared/edit-cases.json, for the
// field's logic in Vitest and its Chromium test; tests/shared/README.md says
// what each member of a case means.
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
