import { createServer as createHttpServer } from "node:http";
import type { AddressInfo } from "node:net";
import { createServer } from "vite";
import { webRoot } from "../pageBuild";
import { expect, registerField, test as pageTest } from "./fixtures";

// The development server (npm run dev) with the page's own configuration,
// inside this worker on a free loopback port, so it goes when the worker
// goes. Its hot-reload socket shares the port.
const test = pageTest.extend<object, { devServer: string }>({
  devServer: [
    async ({}, use) => {
      const http = createHttpServer();
      const vite = await createServer({
        root: webRoot,
        logLevel: "warn",
        appType: "spa",
        server: { middlewareMode: true, hmr: { server: http } },
      });
      http.on("request", vite.middlewares);
      await new Promise<void>((resolve) => http.listen(0, "127.0.0.1", resolve));
      await use(`http://127.0.0.1:${(http.address() as AddressInfo).port}`);
      await vite.close();
      http.close();
    },
    { scope: "worker" },
  ],
  baseURL: async ({ devServer }, use) => use(devServer),
});

test("the development server draws the page from the sources", async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible({ timeout: 30_000 });
  await expect(page.locator(`script[src="/src/index.tsx"]`)).toHaveAttribute("type", "module");
});
