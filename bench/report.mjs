// Turns the raw results of bench/run into one Markdown table: median, min and
// max of every figure, its ratio to the baseline and the target it is held to.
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

const header = ["figure", "program", "median", "min", "max", "ratio", "target"];
const lines = [header, header.map(() => "---"), ...rows].map((cells) => `| ${cells.join(" | ")} |`);
console.log(read("machine.txt").trim().split("\n").map((l) => `${l}  `).join("\n"));
console.log(`start-up: ${rounds} rounds after a warm-up; ratio = median of the per-round ratios to the baseline`);
console.log(`(same page) unless the row names another; request: ${repetitions("handler/entry").length} repetitions.\n`);
console.log(lines.join("\n"));

