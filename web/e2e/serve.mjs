// Serves the page on a free loopback port, for the browser tests, with the
// program's own answers: every request goes to the build's scheme-answers
// tool, which answers it from the program's compiled-in table as the app
// scheme does (body, content type, the policy written into HTML). The build
// folder is MARZELIS_PAGE_FROM (make test sets it), else build/ at the top of
// the tree; the tool is brought up to date there first, and with it the page.
// Prints the address once it listens; the test runner reads it from that line.
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const buildDir = resolve(process.env.MARZELIS_PAGE_FROM || fileURLToPath(new URL("../../build", import.meta.url)));
const tool = "marzelis_scheme_answers";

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

const built = spawnSync("cmake", ["--build", buildDir, "--target", tool], { stdio: ["ignore", "ignore", "inherit"] });
if (built.status !== 0) {
  console.error(`serve: cannot build ${tool} in ${buildDir} (configure it first: make build)`);
  process.exit(1);
}

// The tool answers one request a line, in order; its standard input closes
// when this process ends, and it ends with it. The runner stops both with
// the same signal.
const answers = spawn(join(buildDir, tool), { stdio: ["pipe", "pipe", "inherit"] });
answers.on("exit", (code, signal) => {
  if (signal === "SIGINT" || signal === "SIGTERM") process.exit(0);
  console.error(`serve: ${tool} ended (${signal ?? code})`);
  process.exit(1);
});

// Waiting requests, oldest first, and the tool's output not yet read.
const waiting = [];
let pending = Buffer.alloc(0);

// Hands on every whole answer: a head line, "answer <length> <type>" or
// "failure <length>", then that many bytes.
answers.stdout.on("data", (data) => {
  pending = Buffer.concat([pending, data]);
  for (;;) {
    const lineEnd = pending.indexOf("\n");
    if (lineEnd < 0) return;
    const head = pending.subarray(0, lineEnd).toString("latin1");
    const [kind = "", length = ""] = head.split(" ", 2);
    const type = head.slice(kind.length + length.length + 2);
    const end = lineEnd + 1 + Number(length);
    if (pending.length < end) return;
    const body = pending.subarray(lineEnd + 1, end);
    pending = pending.subarray(end);
    waiting.shift()?.({ kind, type, body });
  }
});

const server = createServer((request, response) => {
  waiting.push(({ kind, type, body }) => {
    if (kind === "answer") response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
    else response.writeHead(500);
    response.end(body);
  });
  answers.stdin.write(`${request.url ?? "/"}\n`);
});

server.listen(0, "127.0.0.1", () => {
  const { port } = server.address();
  console.log(`page server listening on http://127.0.0.1:${port}`);
});
