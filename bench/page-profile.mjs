// Where the page's bytes and its first render go, package by package, read
// through the bundle's source map: the bundle's bytes (raw and as Brotli), and
// a CPU profile of the page in Debian's chromium from navigation to the first
// commit into the mount element (self time of the samples).
//
// Usage: node bench/page-profile.mjs <page build folder>

import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { fileURLToPath } from "node:url";

const web = fileURLToPath(new URL("../web/node_modules/", import.meta.url));
const { chromium } = await import(join(web, "playwright-core/index.mjs"));
const { SourceMapConsumer } = (await import(join(web, "source-map-js/source-map.js"))).default;

const dir = process.argv[2];
const html = readFileSync(join(dir, "index.html"), "utf8");
const script = /<script[^>]*src="([^"]+)"/.exec(html)[1];
const code = readFileSync(join(dir, script), "utf8");
const map = new SourceMapConsumer(JSON.parse(readFileSync(join(dir, `${script}.map`), "utf8")));

// "preact", "zustand", or "page" for the page's own modules.
function owner(source) {
  if (source === null || source === undefined) return "(bundle glue)";
  const at = source.lastIndexOf("node_modules/");
  if (at < 0) return "page";
  const parts = source.slice(at + "node_modules/".length).split("/");
  return parts[0].startsWith("@") ? `${parts[0]}/${parts[1]}` : parts[0];
}

// ---- bytes: every generated span belongs to the source of the mapping that starts it ----
const lineStarts = [0];
for (let i = 0; i < code.length; i++) if (code[i] === "\n") lineStarts.push(i + 1);
const marks = [];
map.eachMapping((m) => marks.push([lineStarts[m.generatedLine - 1] + m.generatedColumn, owner(m.source)]),
  null, SourceMapConsumer.GENERATED_ORDER);
const text = new Map();
for (let i = 0; i < marks.length; i++) {
  const [start, who] = marks[i];
  const end = i + 1 < marks.length ? marks[i + 1][0] : code.length;
  text.set(who, (text.get(who) ?? "") + code.slice(start, end));
}
const brotli = (s) => brotliCompressSync(Buffer.from(s), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

// ---- time: a sampling profile from navigation to the first commit ----
const types = { ".html": "text/html", ".js": "text/javascript", ".json": "application/json", ".png": "image/png" };
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^\/+$/, "/index.html");
  try {
    const body = readFileSync(join(dir, path));
    response.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream" }).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
});
const loads = 5;
const selfMs = new Map();
let renderMs = 0;
try {
  // Several fresh loads, summed and then averaged: one profile of a loaded machine is noisy.
  for (let load = 0; load < loads; load++) {
    const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
    const page = await context.newPage();
    // The font service is out of reach offline; answer it at once.
    await page.route(/^https:/, (route) => route.abort());
    const cdp = await context.newCDPSession(page);
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
    await cdp.send("Profiler.start");
    // The page tells of its first commit itself, so that no polling of ours is profiled.
    await page.addInitScript(() => {
      const observer = new MutationObserver(() => {
        if (document.getElementById("root")?.firstChild == null) return;
        observer.disconnect();
        console.log("first-commit");
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    const committed = page.waitForEvent("console", { predicate: (m) => m.text() === "first-commit", timeout: 60_000 });
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: "commit" });
    await committed;
    const { profile } = await cdp.send("Profiler.stop");
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const where = (node) => {
      const f = node.callFrame;
      if (!f.url.endsWith(script)) return f.url === "" ? `(engine: ${f.functionName || "other"})` : "(other script)";
      return owner(map.originalPositionFor({ line: f.lineNumber + 1, column: f.columnNumber }).source);
    };
    profile.samples.forEach((id, i) => {
      const who = where(byId.get(id));
      const ms = profile.timeDeltas[i] / 1000 / loads;
      if (who === "(engine: (idle))" || who === "(engine: (program))") return;
      selfMs.set(who, (selfMs.get(who) ?? 0) + ms);
      renderMs += ms;
    });
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}

const rows = [...new Set([...text.keys(), ...selfMs.keys()])].map((who) => {
  const t = text.get(who) ?? "";
  return [who, t.length, t.length === 0 ? 0 : brotli(t), selfMs.get(who) ?? 0];
});
rows.sort((a, b) => b[1] - a[1] || b[3] - a[3]);
console.log(`\nPage bundle ${script}: ${code.length} bytes; busy time to first commit in chromium ${renderMs.toFixed(1)} ms (mean of ${loads} loads)`);
console.log("(Brotli per package: each package's spans compressed alone, so the column sums to more than the bundle)\n");
console.log("| package | bytes | Brotli bytes | share of bytes | first-render self time (ms, mean) |");
console.log("| --- | --- | --- | --- | --- |");
for (const [who, bytes, compressed, ms] of rows) {
  if (bytes < 500 && ms < 0.5) continue;
  console.log(`| ${who} | ${bytes} | ${compressed} | ${((100 * bytes) / code.length).toFixed(1)} % | ${ms.toFixed(1)} |`);
}
