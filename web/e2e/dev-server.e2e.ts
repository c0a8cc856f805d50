import { createServer as createHttpServer } from "node:http";
import type { AddressInfo } from "node:net";
import { resolve } from "node:path";
import { createServer, type Plugin, type ViteDevServer } from "vite";
import { webRoot } from "../pageBuild";
import { calculateButton, expect, registerField, test as pageTest, typeRegister } from "./fixtures";

// Stands in for an edit of the page's main component: the calculate button's
// text ends with the edition number the server's next transform writes in.
const app = resolve(webRoot, "src/App.tsx");
let edition = 0;
const editions: Plugin = {
  name: "test-editions",
  enforce: "pre",
  transform: (code, id) => (id === app ? code.replace("Calcular memórias", `Calcular memórias ${edition}`) : undefined),
};

// The development server (npm run dev) with the page's own configuration,
// inside this worker on a free loopback port, so it goes when the worker
// goes. Its hot-update socket shares the port.
const test = pageTest.extend<object, { devServer: { url: string; vite: ViteDevServer } }>({
  devServer: [
    async ({}, use) => {
      const http = createHttpServer();
      const vite = await createServer({
        root: webRoot,
        logLevel: "warn",
        appType: "spa",
        plugins: [editions],
        server: { middlewareMode: true, hmr: { server: http } },
      });
      http.on("request", vite.middlewares);
      await new Promise<void>((resolve) => http.listen(0, "127.0.0.1", resolve));
      await use({ url: `http://127.0.0.1:${(http.address() as AddressInfo).port}`, vite });
      await vite.close();
      http.close();
    },
    { scope: "worker" },
  ],
  baseURL: async ({ devServer }, use) => use(devServer.url),
});

test("the development server draws the page and swaps a changed component in place", async ({ page, devServer }) => {
  const connected = page.waitForEvent("console", (message) => message.text() === "[vite] connected.");
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible({ timeout: 30_000 });
  await expect(page.locator(`script[src="/src/index.tsx"]`)).toHaveAttribute("type", "module");
  await connected;

  // A saved change of the page's main component: the new module runs and its
  // components are redrawn in place; the page, its store and the field's text stay.
  await expect(calculateButton(page)).toHaveText("Calcular memórias 0");
  await typeRegister(page, 0, 1234);
  await page.evaluate(() => Object.assign(window, { beforeUpdate: true }));
  edition = 1;
  devServer.vite.watcher.emit("change", app);
  await expect(calculateButton(page)).toHaveText("Calcular memórias 1");
  expect(await page.evaluate(() => "beforeUpdate" in window)).toBe(true);
  await expect(registerField(page, 0)).toHaveValue("1234");
});
