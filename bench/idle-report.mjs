// The idle cost in the raw results of bench/run (idle.json) as two Markdown
// tables: the CPU share of each state's quiet 10 s (one core = 100 %), and
// the keys' times while a button pulses, each against its goal.
//
// Usage: node bench/idle-report.mjs <results folder>

import { readFileSync } from "node:fs";
import { join } from "node:path";

const idle = JSON.parse(readFileSync(join(process.argv[2], "idle.json"), "utf8"));
const names = {
  marzelis: "marzelis",
  settings: "bare web view with marzelis's engine settings, same page",
  baseline: "baseline, same page",
  "vanilla-fresh": "baseline, vanilla page",
};
const fixed = (digits) => (value) => value.toFixed(digits);
const percent = fixed(1);
const ms = fixed(1);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const table = (header, body) => [header, header.map(() => "---"), ...body].map((cells) => `| ${cells.join(" | ")} |`);
const shares = idle.filter((r) => r.state !== undefined).map((r) => {
  const together = r.program_cpu + r.x_cpu;
  return [r.state, names[r.program], percent(r.program_cpu), percent(r.x_cpu), percent(together),
    `<= 2: ${together <= 2 ? "met" : "missed"}`];
});
// The nearest-rank percentile.
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil((p / 100) * values.length) - 1];
const keyRows = [];
for (const program of Object.keys(names)) {
  for (const key of ["Tab", "Shift+Tab", "digit"]) {
    const times = idle.filter((r) => r.program === program && r.key === key).map((r) => r.ms);
    if (times.length === 0) continue;
    const [p95, max] = [percentile(times, 95), Math.max(...times)];
    keyRows.push([key, names[program], String(times.length), ms(median(times)), ms(p95), ms(max),
      `p95 <= 100, max <= 250: ${p95 <= 100 && max <= 250 ? "met" : "missed"}`]);
  }
}
console.log("idle cost: CPU share over 10 s (100 % = one core) of the program's process tree and of the X server,");
console.log(
  "1.5 s after each state is reached (6 s after the calculation: the results' overlay scrollbars fade first); " +
    "the window maximised on a 1920x1080 Xvfb with openbox.\n",
);
console.log(table(["state", "program", "program (%)", "X server (%)", "together (%)", "goal"], shares).join("\n"));
console.log("\nkeys while a button pulses: from the key's press at the X server to the page's next frame");
console.log("after its effect (the focus moved, the field's text changed).\n");
console.log(table(["key", "program", "n", "median (ms)", "p95 (ms)", "max (ms)", "goal"], keyRows).join("\n"));
