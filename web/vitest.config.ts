import { defineConfig } from "vitest/config";

// Page logic only; the browser tests under e2e/ run in Playwright.
export default defineConfig({
  test: {
    environment: "node",
    include: ["src/**/*.test.ts", "*.test.ts"],
  },
});
