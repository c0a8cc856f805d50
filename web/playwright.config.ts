import { defineConfig } from "@playwright/test";

// The page server (e2e/serve.mjs) answers with the program's app scheme from
// the build folder in MARZELIS_PAGE_FROM (else build/), listens on a free
// loopback port and prints its address; the runner stores it in PAGE_URL for
// the tests.
export default defineConfig({
  testDir: "e2e",
  testMatch: "**/*.e2e.ts",
  retries: 0,
  workers: 2,
  fullyParallel: true,
  forbidOnly: true,
  // Steps are listed too: the edit cases run as named steps of one test.
  reporter: [["list", { printSteps: true }]],
  webServer: {
    command: "node e2e/serve.mjs",
    // The server ends itself when this runner goes, however the runner ends.
    env: { ...process.env, PAGE_RUNNER_PID: String(process.pid) } as Record<string, string>,
    wait: { stdout: /listening on (?<page_url>http:\/\/127\.0\.0\.1:\d+)/ },
    stdout: "ignore",
    gracefulShutdown: { signal: "SIGTERM", timeout: 2000 },
    timeout: 180_000,
  },
  use: {
    baseURL: process.env.PAGE_URL,
    browserName: "chromium",
    viewport: { width: 1280, height: 720 },
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
      ],
    },
  },
});
