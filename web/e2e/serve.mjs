// Serves the page on a free loopback port, for the browser tests: the build
// in MARZELIS_PAGE_BUILD when that is set (make test builds the page once for
// every suite), else a fresh build in a private temporary folder. Prints the
// address once it listens; the test runner reads it from that line. Paths
// that are not part of the build get the entry document, and every answer
// carries the policy and the content type that the program's own scheme
// gives it.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, normalize, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { configuredPolicy, contentType, policyHashes, requestPath, rewriteHtml, servedPolicy } from "./appScheme.mjs";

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

// The policy the app scheme writes into the entry document of this build,
// with the hashes of the build's scripts keyed as in the asset table.
const entryFile = join(outDir, "index.html");
const scripts = new Map(
  readdirSync(outDir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && entry.name.endsWith(".js"))
    .map((entry) => join(entry.parentPath, entry.name))
    .map((file) => ["/" + relative(outDir, file).split(sep).join("/"), readFileSync(file)]),
);
const policy = servedPolicy(configuredPolicy(), policyHashes(scripts, readFileSync(entryFile, "utf8")));

// The decoded path of a request, or undefined when it does not decode.
function pathOf(requestUrl) {
  try {
    return decodeURIComponent(new URL(requestUrl, "http://127.0.0.1").pathname);
  } catch {
    return undefined;
  }
}

// The build's file at `key`, or undefined when it has none there.
function fileAt(key) {
  try {
    const file = normalize(join(outDir, key));
    return file.startsWith(outDir + sep) && statSync(file).isFile() ? file : undefined;
  } catch {
    return undefined;
  }
}

// Answers as the app scheme does: the file of the request path, else that
// path as a page or a folder's page, else the entry document; HTML with the
// policy written in, and the content type from the body and the request path.
const server = createServer((request, response) => {
  const path = requestPath(pathOf(request.url ?? "/") ?? "/");
  const file = fileAt(path) ?? fileAt(`${path}.html`) ?? fileAt(`${path}/index.html`) ?? entryFile;
  const body = file.endsWith(".html") ? Buffer.from(rewriteHtml(readFileSync(file, "utf8"), policy)) : readFileSync(file);
  response.writeHead(200, { "Content-Type": contentType(body, path), "Cache-Control": "no-store" });
  response.end(body);
});

server.listen(0, "127.0.0.1", () => {
  const { port } = server.address();
  console.log(`page server listening on http://127.0.0.1:${port}`);
});
