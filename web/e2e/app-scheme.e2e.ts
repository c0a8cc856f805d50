import { expect, registerField, test } from "./fixtures";

// The page server hands on the program's own app-scheme answers: the entry
// document with the program's policy in place of its placeholder, and the
// scheme's content types.

test("the entry document carries the program's policy, and the page runs under it", async ({ page }) => {
  await page.goto("/");
  await expect(registerField(page, 0)).toBeVisible();
  const policies = await page
    .locator('meta[http-equiv="Content-Security-Policy"]')
    .evaluateAll((metas) => metas.map((meta) => meta.getAttribute("content") ?? ""));
  expect(policies).toHaveLength(1);

  const directives = new Map(
    (policies[0] ?? "").split("; ").map((directive) => {
      const [name = "", ...sources] = directive.split(" ");
      return [name, sources];
    }),
  );
  expect([...directives.keys()].sort()).toEqual(["default-src", "script-src"]);
  const defaults = directives.get("default-src") ?? [];
  expect(defaults).toHaveLength(13);
  expect(defaults.filter((source) => source === "'self'")).toHaveLength(2);
  expect(defaults).toContain("img-src:");
  expect(defaults).toContain("'unsafe-inline'");
  const scripts = directives.get("script-src") ?? [];
  expect(scripts[0]).toBe("'self'");
  // The bundle, the on-demand chunk and the document's one (empty) script element.
  expect(scripts.slice(1)).toEqual([
    expect.stringMatching(/^'sha256-[A-Za-z0-9+/]{43}='$/),
    expect.stringMatching(/^'sha256-[A-Za-z0-9+/]{43}='$/),
    "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='",
  ]);
});

test("answers are typed as the app scheme types them", async ({ page, request }) => {
  await page.goto("/");
  const bundle = (await page.locator("script[src]").getAttribute("src")) ?? "";
  expect(bundle).toMatch(/^\/static\/js\/main\.[0-9a-f]{8}\.js$/);

  for (const [path, type] of [
    ["/", "text/html"],
    ["/index.html", "text/html"],
    [bundle, "text/javascript"],
    [`${bundle}/`, "text/javascript"],
    [`${bundle}.map`, "text/html"],
    [`${bundle}.LICENSE.txt`, "text/html"],
    ["/manifest.json", "application/json"],
    ["/asset-manifest.json", "application/json"],
    ["/robots.txt", "text/html"],
    ["/logo30.png", "image/png"],
    ["/favicon.ico?v=2", "image/vnd.microsoft.icon"],
    ["/logo192.png", "text/html"],
    ["/no/such.svg", "image/svg+xml"],
  ]) {
    const answer = await request.get(path ?? "");
    expect(answer.headers()["content-type"], path).toBe(type);
  }
});
