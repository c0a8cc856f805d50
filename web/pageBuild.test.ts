import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative, resolve } from "node:path";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { classicScriptErrors, minifyHtml, webRoot } from "./pageBuild";

// One real build of the page, the same as the program's: the program's own
// when MARZELIS_PAGE_BUILD names it (make test builds the page once), else a
// fresh one in a temporary folder.
const prebuilt = process.env.MARZELIS_PAGE_BUILD;
let outDir = "";
let files: string[] = [];
const read = (file: string) => readFileSync(join(outDir, file), "utf8");
const one = (pattern: RegExp) => {
  const found = files.filter((f) => pattern.test(f));
  expect(found, String(pattern)).toHaveLength(1);
  return found[0]!;
};

beforeAll(async () => {
  if (prebuilt) {
    outDir = resolve(prebuilt);
  } else {
    outDir = mkdtempSync(join(tmpdir(), "marzelis-build-"));
    await build({ root: webRoot, logLevel: "silent", build: { outDir, emptyOutDir: true } });
  }
  const walk = (dir: string): string[] =>
    readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
      e.isDirectory() ? walk(join(dir, e.name)) : [relative(outDir, join(dir, e.name))],
    );
  files = walk(outDir).sort();
}, 120_000);

afterAll(() => {
  if (!prebuilt) rmSync(outDir, { recursive: true, force: true });
});

// Parsing the whole bundle is slow on a busy machine.
describe("page build output", { timeout: 60_000 }, () => {
  test("holds exactly the page files, scripts named by content hash", () => {
    const patterns = [
      /^asset-manifest\.json$/,
      /^index\.html$/,
      /^manifest\.json$/,
      /^robots\.txt$/,
      /^static\/js\/main\.[0-9a-f]{8}\.js$/,
      /^static\/js\/main\.[0-9a-f]{8}\.js\.LICENSE\.txt$/,
      /^static\/js\/main\.[0-9a-f]{8}\.js\.map$/,
      /^static\/js\/[\w-]+\.[0-9a-f]{8}\.chunk\.js$/,
      /^static\/js\/[\w-]+\.[0-9a-f]{8}\.chunk\.js\.map$/,
    ];
    expect(files).toHaveLength(patterns.length);
    for (const pattern of patterns) one(pattern);
  });

  test("entry document is one line with the head in order and the bundle deferred", () => {
    const html = read("index.html");
    const main = one(/^static\/js\/main\.[0-9a-f]{8}\.js$/);
    expect(html).not.toContain("\n");
    expect(html.startsWith("<!doctype html><html lang=\"en\"><head>")).toBe(true);
    const head = html.slice(html.indexOf("<head>") + 6, html.indexOf("</head>"));
    const elements = [...head.matchAll(/<(meta|link|title|script)\b([^>]*)>/g)].map((m) => `${m[1]}${m[2]}`);
    expect(elements).toEqual([
      'meta charset="utf-8" /',
      'link rel="icon" href="/favicon.ico" /',
      'meta name="viewport" content="initial-scale=1,width=device-width" /',
      'meta name="theme-color" content="#000000" /',
      expect.stringMatching(/^meta name="description" content="[^"]+" \/$/),
      'link rel="apple-touch-icon" href="/logo192.png" /',
      'link rel="manifest" href="/manifest.json" /',
      expect.stringMatching(/^link rel="stylesheet" href="https:\/\/[^/"]+\/css\?family=Roboto:300,400,500,700&display=swap" \/$/),
      expect.stringMatching(/^link rel="stylesheet" href="https:\/\/[^/"]+\/icon\?family=Material\+Icons" \/$/),
      "title",
      `script defer src="/${main}"`,
      'meta http-equiv="Content-Security-Policy" content="__PAGE_CSP__" /',
    ]);
    expect(head).toContain("<title>Marzelis</title><script");
    expect(html).toContain(
      '<body><noscript>You need to enable JavaScript to run this app.</noscript><div id="root"></div></body>',
    );
    // The one script element has no text, so no inline script needs allowing.
    expect([...html.matchAll(/<script[^>]*>([^<]*)<\/script>/g)].map((m) => m[1])).toEqual([""]);
  });

  test("bundle runs as a classic script and reaches the chunk by a relative dynamic import", () => {
    const main = read(one(/^static\/js\/main\.[0-9a-f]{8}\.js$/));
    const chunk = one(/\.chunk\.js$/).replace("static/js/", "");
    expect(classicScriptErrors("main.js", main)).toEqual([]);
    expect(main).toMatch(new RegExp(`import\\((["'\`])\\./${chunk.replaceAll(".", "\\.")}\\1\\)`));
  });

  test("asset manifest lists the scripts, their maps and the entry document", () => {
    const manifest = JSON.parse(read("asset-manifest.json")) as { files: Record<string, string>; entrypoints: string[] };
    const main = one(/^static\/js\/main\.[0-9a-f]{8}\.js$/);
    expect(manifest.entrypoints).toEqual([main]);
    expect(manifest.files["main.js"]).toBe(`/${main}`);
    expect(manifest.files["index.html"]).toBe("/index.html");
    expect(Object.values(manifest.files).sort()).toEqual(
      files.filter((f) => /\.(js|map|html)$/.test(f)).map((f) => `/${f}`).sort(),
    );
  });

  test("licence notices name every bundled library with its version, and carry Material UI's", () => {
    const notices = read(one(/\.LICENSE\.txt$/));
    const material = readFileSync(join(webRoot, "src/material/material-ui.LICENSE.txt"), "utf8").trim();
    expect(material).toMatch(/^@mui\/material \d+\.\d+\.\d+ \(MIT\)\n\nMIT License\n\nCopyright \(c\) /);
    expect(notices).toContain(material);
    for (const name of ["preact", "zustand"]) {
      const { version } = JSON.parse(readFileSync(join(webRoot, "node_modules", name, "package.json"), "utf8")) as {
        version: string;
      };
      expect(notices).toContain(`${name} ${version} (MIT)`);
    }
    expect(notices).not.toContain("web-vitals"); // only in the chunk
  });

  test("page manifest has its members in order and ten icons", () => {
    const text = read("manifest.json");
    const manifest = JSON.parse(text) as { icons: { src: string; sizes: string; type: string }[] };
    expect(text.trimEnd()).toBe(JSON.stringify(manifest, null, 2));
    expect(Object.keys(manifest)).toEqual([
      "short_name",
      "name",
      "icons",
      "start_url",
      "display",
      "theme_color",
      "background_color",
    ]);
    const logos = [30, 44, 71, 89, 107, 142, 150, 284, 310];
    expect(manifest.icons).toEqual([
      { src: "favicon.ico", sizes: "64x64 32x32 24x24 16x16", type: "image/x-icon" },
      ...logos.map((n) => ({ src: `logo${n}.png`, sizes: `${n}x${n}`, type: "image/png" })),
    ]);
    expect(read("robots.txt")).toBe("# https://www.robotstxt.org/robotstxt.html\nUser-agent: *\nDisallow:\n");
  });
});

describe("classic script check", () => {
  test.each([
    ["export const a = 1;", true],
    ["import x from 'y'; x();", true],
    ["console.log(import.meta.url);", true],
    ["export{a as b};", true],
    ["const s = `export default theme;`; import('./x.js');", false],
    ["var a = 1;", false],
  ])("%s refused: %s", (code, refused) => {
    expect(classicScriptErrors("x.js", code).length > 0).toBe(refused);
  });
});

test("minified document keeps text and attribute spacing", () => {
  expect(minifyHtml('<html>\n  <head>\n    <meta a="1" />\n  </head>\n  <body><p>two  words</p></body>\n</html>\n')).toBe(
    '<html><head><meta a="1" /></head><body><p>two  words</p></body></html>',
  );
});
