import { readFileSync } from "node:fs";

// The states of the page that the golden pictures show (tests/shared/look-states.json),
// one table for the Chromium test of the page (e2e/screenshots.e2e.ts) and the
// WebKitGTK test of the program's web view (tests/webview/screenshot_test.cpp,
// which reads the JSON itself), so that both draw the same states.
// A state is the window's size, the registers typed into the first fields
// (register i into field i), the number of fields (added after the typed ones),
// and whether "Calcular memórias" is pressed; `name` names its golden picture.
export interface LookState {
  name: string;
  width: number;
  height: number;
  registers: number[];
  fields: number;
  calculate: boolean;
}

export const lookStates = JSON.parse(readFileSync(new URL("../../tests/shared/look-states.json", import.meta.url), "utf8")) as LookState[];
