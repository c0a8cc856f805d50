// Turns the raw results of bench/run into Markdown tables: median, min and
// max of every figure, its ratio to the baseline and the target it is held
// to; then the idle cost of each state and the keys' times against their goals.
// Start-up ratios are taken round by round (each program's run against the
// baseline's run of the same round) and their median is reported, so that a
// slow stretch of the shared machine weighs on both sides of a ratio alike.
//
// Usage: node bench/report.mjs <results folder>

import { readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
const read = (name) => readFileSync(join(dir, name), "utf8");

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Per round, a / b of one figure; the median of these.
function pairedRatio(runs, figure, a, b) {
  const byRound = new Map();
  for (const run of runs) {
    if (run[figure] === undefined) continue;
    const round = byRound.get(run.round) ?? {};
    round[run.program] = run[figure];
    byRound.set(run.round, round);
  }
  const ratios = [...byRound.values()].filter((r) => r[a] !== undefined && r[b] !== undefined).map((r) => r[a] / r[b]);
  return ratios.length === 0 ? undefined : median(ratios);
}

const fixed = (digits) => (value) => (value === undefined ? "" : value.toFixed(digits));
const ms = fixed(1);
const mb = (kb) => (kb / 1024).toFixed(1);
const ratioText = fixed(3);
const verdict = (ratio, limit) => (ratio === undefined ? "" : `<= ${limit}: ${ratio <= limit ? "met" : "missed"}`);

const rows = [];
const row = (figure, program, values, format, ratio = undefined, target = "") => {
  const list = values.filter((v) => v !== undefined);
  rows.push([figure, program, format(median(list)), format(Math.min(...list)), format(Math.max(...list)),
    ratio === undefined ? "" : ratioText(ratio), target]);
};

// ---- start-up and memory ----
const runs = JSON.parse(read("startup.json")).filter((run) => !run.warm_up);
const of = (program, figure) => runs.filter((r) => r.program === program).map((r) => r[figure]);
const names = {
  marzelis: "marzelis",
  unconfined: "marzelis, bwrap refused (web process unconfined)",
  settings: "bare web view with marzelis's engine settings, same page",
  baseline: "baseline, same page",
  vanilla: "baseline, vanilla page",
};
const rounds = new Set(runs.map((r) => r.round)).size;

const milestones = [
  ["mapped_ms", "window mapped (ms)"],
  ["committed_ms", "load committed (ms)"],
  ["finished_ms", "load finished (ms)"],
  ["ready_ms", "page ready (ms)", 1.05],
  ["frame_ms", "first frame (ms)", 1.05],
];
const memories = [
  ["ready_rss_kb", "RSS at ready (MB)", 1.1],
  ["peak_rss_kb", "peak RSS (MB)", 1.1],
  ["ready_pss_kb", "PSS at ready (MB)"],
  ["peak_pss_kb", "peak PSS (MB)"],
];
// Every program against the baseline (a default web view); the shell's own
// cost against the bare web view with the program's engine settings.
for (const [figures, format] of [[milestones, ms], [memories, mb]]) {
  for (const [figure, label, limit] of figures) {
    for (const program of ["marzelis", "unconfined", "settings", "baseline", "vanilla"]) {
      const ratio = program === "baseline" ? undefined : pairedRatio(runs, figure, program, "baseline");
      row(label, names[program], of(program, figure), format, ratio);
    }
    if (limit !== undefined) {
      const ratio = pairedRatio(runs, figure, "marzelis", "settings");
      row(label, "marzelis / bare web view with its engine settings", of("marzelis", figure), format, ratio,
        verdict(ratio, limit));
    }
  }
}

// What the engine settings are for, against the web view a user would build.
const peakRatio = pairedRatio(runs, "peak_rss_kb", "marzelis", "baseline");
row("peak RSS (MB), goal", "marzelis / baseline, same page", of("marzelis", "peak_rss_kb"), mb, peakRatio,
  verdict(peakRatio, 0.85));
const frameRatio = pairedRatio(runs, "frame_ms", "marzelis", "vanilla");
row("first frame (ms), goal", "marzelis / vanilla page", of("marzelis", "frame_ms"), ms, frameRatio,
  verdict(frameRatio, 0.95));
row("first frame (ms), moonshot", "marzelis / vanilla page", of("marzelis", "frame_ms"), ms, frameRatio,
  verdict(frameRatio, 0.9));

// The program with the font host swallowing traffic (connections accepted and
// never answered), against the program offline (the font host's name does not
// resolve), in the same rounds.
const tarpitRatio = pairedRatio(runs, "frame_ms", "tarpit", "offline");
row("first frame (ms), font host swallows traffic", "marzelis, font host tarpitted / offline",
  of("tarpit", "frame_ms"), ms, tarpitRatio, verdict(tarpitRatio, 1.1));
row("first frame (ms), font host swallows traffic", "marzelis, offline", of("offline", "frame_ms"), ms);

// In the page: script start to the first commit into the mount element, read
// in the bare web view with the program's engine settings serving the page
// build with a start mark ("timed").
const scriptRatio = pairedRatio(runs, "script_to_ready_ms", "timed", "vanilla");
row("script start -> page ready, in page (ms)", "marzelis page", of("timed", "script_to_ready_ms"), ms, scriptRatio,
  "as low as the component set allows");
row("script start -> page ready, in page (ms)", "vanilla page", of("vanilla", "script_to_ready_ms"), ms);

// ---- request serving ----
const request = JSON.parse(read("request.json")).benchmarks;
const repetitions = (name) => request.filter((b) => b.run_name === name && b.run_type === "iteration");
const aggregate = (name, kind) => request.find((b) => b.run_name === name && b.aggregate_name === kind);
// CPU time of the benchmark thread: on a shared machine wall time also counts
// the time the thread waited for a core.
const toUs = (b) => b.cpu_time * { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 }[b.time_unit];
const us = fixed(1);
for (const what of ["entry", "bundle"]) {
  const handler = `handler/${what}`;
  const bare = `bare_decode/${what}`;
  const ratio = toUs(aggregate(handler, "median")) / toUs(aggregate(bare, "median"));
  const target = what === "bundle" ? verdict(ratio, 1.15)
    : `median < 1000 us: ${toUs(aggregate(handler, "median")) < 1000 ? "met" : "missed"}`;
  const direct = `direct_decode/${what}`;
  const directRatio = toUs(aggregate(direct, "median")) / toUs(aggregate(bare, "median"));
  for (const [name, label, r, t] of [[handler, "handler", ratio, target], [bare, "bare Brotli decode"],
    [direct, "streamed into a buffer of the known size", directRatio, "what would reach the target"]]) {
    row(`request, ${what} (us; p90 ${us(toUs(aggregate(name, "p90")))})`, label, repetitions(name).map(toUs), us, r, t);
  }
}

// ---- page weight ----
const weight = JSON.parse(read("weight.json"));
row("bundle raw (bytes)", weight.bundle, [weight.raw_bytes], String, weight.raw_bytes / 346330, "vs 346330");
row("bundle Brotli (bytes)", weight.bundle, [weight.brotli_bytes], String, weight.brotli_bytes / 100392,
  verdict(weight.brotli_bytes / 100392, 0.8) + " of 100392");

const table = (header, body) => [header, header.map(() => "---"), ...body].map((cells) => `| ${cells.join(" | ")} |`);
console.log(read("machine.txt").trim().split("\n").map((l) => `${l}  `).join("\n"));
console.log(`start-up: ${rounds} rounds after a warm-up; ratio = median of the per-round ratios to the baseline`);
console.log(`(same page) unless the row names another; request: ${repetitions("handler/entry").length} repetitions.\n`);
console.log(table(["figure", "program", "median", "min", "max", "ratio", "target"], rows).join("\n"));

// ---- idle cost ----
// The CPU share of each state's quiet 10 s, one core = 100 %, and the keys'
// times while a button pulses, against the goals.
const idle = JSON.parse(read("idle.json"));
const idleNames = { ...names, "vanilla-fresh": names.vanilla };
const percent = fixed(1);
const shares = idle.filter((r) => r.state !== undefined).map((r) => {
  const together = r.program_cpu + r.x_cpu;
  return [r.state, idleNames[r.program], percent(r.program_cpu), percent(r.x_cpu), percent(together),
    `<= 2: ${together <= 2 ? "met" : "missed"}`];
});
// The nearest-rank percentile.
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil((p / 100) * values.length) - 1];
const keyRows = [];
for (const program of Object.keys(idleNames)) {
  for (const key of ["Tab", "Shift+Tab", "digit"]) {
    const times = idle.filter((r) => r.program === program && r.key === key).map((r) => r.ms);
    if (times.length === 0) continue;
    const [p95, max] = [percentile(times, 95), Math.max(...times)];
    keyRows.push([key, idleNames[program], String(times.length), ms(median(times)), ms(p95), ms(max),
      `p95 <= 100, max <= 250: ${p95 <= 100 && max <= 250 ? "met" : "missed"}`]);
  }
}
console.log("\nidle cost: CPU share over 10 s (100 % = one core) of the program's process tree and of the X server,");
console.log("1.5 s after each state is reached; the window maximised on a 1920x1080 Xvfb with openbox.\n");
console.log(table(["state", "program", "program (%)", "X server (%)", "together (%)", "goal"], shares).join("\n"));
console.log("\nkeys while a button pulses: from the key's press at the X server to the page's next frame");
console.log("after its effect (the focus moved, the field's text changed).\n");
console.log(table(["key", "program", "n", "median (ms)", "p95 (ms)", "max (ms)", "goal"], keyRows).join("\n"));
