// Serves the page on a free loopback port, for the browser tests: the build
// in MARZELIS_PAGE_BUILD when that is set (make test builds the page once for
// every suite), else a fresh build in a private temporary folder. Prints the
// address once it listens; the test runner reads it from that line. Paths
// that are not part of the build get the entry document, as the program's
// own scheme does.
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const webDir = fileURLToPath(new URL("..", import.meta.url));
const prebuilt = process.env.MARZELIS_PAGE_BUILD;
const outDir = prebuilt ? resolve(prebuilt) : mkdtempSync(join(tmpdir(), "marzelis-page-"));

if (!prebuilt) process.on("exit", () => rmSync(outDir, { recursive: true, force: true }));
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(0));

const runner = Number(process.env.PAGE_RUNNER_PID);
if (Number.isInteger(runner) && runner > 0) {
  setInterval(() => {
    try {
      process.kill(runner, 0);
    } catch {
      process.exit(0);
    }
  }, 1000).unref();
}

if (!prebuilt) await build({ root: webDir, logLevel: "warn", build: { outDir, emptyOutDir: true } });

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".map": "application/json",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".ico": "image/vnd.microsoft.icon",
  ".svg": "image/svg+xml",
};

// The file for a request path, or undefined when the build has none there.
function fileFor(requestUrl) {
  try {
    const path = decodeURIComponent(new URL(requestUrl, "http://127.0.0.1").pathname);
    const file = normalize(join(outDir, path));
    return file.startsWith(outDir + sep) && statSync(file).isFile() ? file : undefined;
  } catch {
    return undefined;
  }
}

const server = createServer((request, response) => {
  const file = fileFor(request.url ?? "/") ?? join(outDir, "index.html");
  response.writeHead(200, {
    "Content-Type": types[extname(file)] ?? "application/octet-stream",
    "Cache-Control": "no-store",
  });
  response.end(readFileSync(file));
});

server.listen(0, "127.0.0.1", () => {
  const { port } = server.address();
  console.log(`page server listening on http://127.0.0.1:${port}`);
});
