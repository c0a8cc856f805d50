import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { Script } from "node:vm";
import type { Plugin } from "vite";

// The page is one classic script: the entry document loads it with `defer`,
// so the entry bundle must hold no top-level import or export and no
// import.meta. The plugin also writes the entry document, the asset manifest
// and the licence notices of the bundled packages. The development server
// serves the sources as modules instead (see devEntry).

const entryScript = "/src/index.tsx";
const classicEntry = `<script defer src="${entryScript}"></script>`;
const policyPlaceholder = /\s*<meta http-equiv="Content-Security-Policy" content="__PAGE_CSP__" \/>/;

type Chunk = {
  type: "chunk";
  fileName: string;
  isEntry: boolean;
  imports: string[];
  exports: string[];
  code: string;
  moduleIds: string[];
  sourcemapFileName?: string | null;
};

// Whitespace between tags goes; the document becomes one line.
export function minifyHtml(html: string): string {
  return html.replace(/>\s+</g, "><").replace(/\s*\n\s*/g, " ").trim();
}

// The syntax error of `code` compiled as a classic script, where import and
// export declarations and import.meta are syntax errors; none when it compiles.
// Compiling does not run it.
export function classicScriptErrors(fileName: string, code: string): string[] {
  try {
    new Script(code, { filename: fileName });
    return [];
  } catch (error) {
    if (error instanceof SyntaxError) return [error.message];
    throw error;
  }
}

// The folder of the package that owns a bundled module, or undefined for our own code.
function packageDir(moduleId: string): string | undefined {
  const marker = "/node_modules/";
  const at = moduleId.lastIndexOf(marker);
  if (at < 0) return undefined;
  const rest = moduleId.slice(at + marker.length).split("/");
  const name = rest[0]?.startsWith("@") ? rest.slice(0, 2).join("/") : rest[0];
  return name === undefined ? undefined : moduleId.slice(0, at + marker.length) + name;
}

function licenceNotice(dir: string): string {
  const pkg = JSON.parse(readFileSync(join(dir, "package.json"), "utf8")) as {
    name: string;
    version: string;
    license?: string;
  };
  // The first in name order, not in the order the file system lists them.
  const licenceFile = readdirSync(dir).sort().find((f) => /^licen[cs]e/i.test(f));
  const text = licenceFile === undefined ? "" : readFileSync(join(dir, licenceFile), "utf8").trim();
  return [`${pkg.name} ${pkg.version} (${pkg.license ?? "no licence given"})`, text].filter(Boolean).join("\n\n");
}

// Vite wraps every dynamic import in a preloading helper whose code uses
// import.meta. The page's one on-demand chunk has no dependencies to
// preload, so the helper is replaced by a plain call.
const preloadHelper = "\0vite/preload-helper.js";

function plainDynamicImport(): Plugin {
  return {
    name: "marzelis-plain-dynamic-import",
    apply: "build",
    enforce: "pre",
    resolveId: (id) => (id === preloadHelper ? id : undefined),
    load: (id) => (id === preloadHelper ? "export const __vitePreload = (load) => load();" : undefined),
  };
}

// The performance-reporting hook is called without a handler, so Rollup
// proves its dynamic import unreachable and would drop the chunk with it.
// The chunk is part of the page all the same (its table and its policy list
// it), so the hook's module is kept whole.
const performanceHook = "/src/reportWebVitals.ts";

function keepOnDemandChunk(webDir: string): Plugin {
  const hook = resolve(webDir, performanceHook.slice(1));
  return {
    name: "marzelis-keep-on-demand-chunk",
    apply: "build",
    transform: (code, id) => (id === hook ? { code, map: null, moduleSideEffects: "no-treeshake" } : undefined),
  };
}

// Logical names are the file names without their content hash.
function logicalName(fileName: string): string {
  return fileName.replace(/^.*\//, "").replace(/\.[0-9a-f]{8}(?=\.)/, "");
}

// Why `entry` cannot run as a classic script; empty when it can.
function entryProblems(entry: Chunk): string[] {
  const problems = classicScriptErrors(entry.fileName, entry.code);
  if (entry.imports.length > 0) problems.push(`static imports of ${entry.imports.join(", ")}`);
  return problems;
}

// The asset manifest: scripts (the entry first), the entry document, then the source maps.
function assetManifest(entry: Chunk, chunks: Chunk[]): string {
  const files: Record<string, string> = {};
  const ordered = [entry, ...chunks.filter((chunk) => !chunk.isEntry)];
  for (const chunk of ordered) files[logicalName(chunk.fileName)] = `/${chunk.fileName}`;
  files["index.html"] = "/index.html";
  for (const chunk of ordered) {
    const map = chunk.sourcemapFileName ?? `${chunk.fileName}.map`;
    files[logicalName(map)] = `/${map}`;
  }
  return JSON.stringify({ files, entrypoints: [entry.fileName] }, null, 2);
}

// The components of src/material carry Material UI's styles and ripple over
// rather than bundle its code, so its notice is committed beside them, as a
// *.LICENSE.txt file in the form of a bundled package's notice.
const carriedOver = "src/material";

// The licence notices of the packages bundled into `entry` and of the code
// the page carries over, in name order: by UTF-16 code unit, the same in
// every locale.
function licenceNotices(entry: Chunk, webDir: string): string {
  const packages = new Set<string>();
  for (const id of entry.moduleIds) {
    const dir = packageDir(id.replace(/^\0/, "").split("?")[0]!);
    if (dir !== undefined && existsSync(join(dir, "package.json"))) packages.add(dir);
  }
  const carriedDir = resolve(webDir, carriedOver);
  const carried = readdirSync(carriedDir)
    .filter((file) => file.endsWith(".LICENSE.txt"))
    .map((file) => readFileSync(join(carriedDir, file), "utf8").trim());
  const notices = [...[...packages].map(licenceNotice), ...carried].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return notices.join("\n\n" + "-".repeat(72) + "\n\n") + "\n";
}

// The development server hands out the start script and everything it
// imports as ES modules, which a classic script cannot load: its entry
// document loads the start script as a module script (deferred as well) and
// has no policy element, since only the program fills the placeholder in.
function devEntry(): Plugin {
  return {
    name: "marzelis-dev-entry",
    apply: "serve",
    transformIndexHtml: {
      order: "pre",
      handler(html) {
        if (!html.includes(classicEntry) || !policyPlaceholder.test(html)) {
          throw new Error(`index.html does not hold ${classicEntry} and the policy placeholder`);
        }
        return html.replace(classicEntry, `<script type="module" src="${entryScript}"></script>`).replace(policyPlaceholder, "");
      },
    },
  };
}

// The source maps name each source relative to the map. Where the build
// folder lies would so be written into the page: each source is named as
// from the same map in build/page-build, the page build of `make`, wherever
// the page is built.
function sourcePathAsInBuild(webDir: string, outDir: () => string) {
  return (source: string, mapPath: string): string => {
    const asBuilt = resolve(webDir, "../build/page-build", relative(outDir(), dirname(mapPath)));
    return relative(asBuilt, resolve(dirname(mapPath), source));
  };
}

export function pageBuild(webDir: string): Plugin[] {
  let outDir = "";
  return [devEntry(), plainDynamicImport(), keepOnDemandChunk(webDir), {
    name: "marzelis-page-build",
    apply: "build",
    // After Vite's own output steps, so the check sees the final code.
    enforce: "post",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    config() {
      return {
        build: {
          modulePreload: false,
          sourcemap: true,
          rollupOptions: {
            input: resolve(webDir, "src/index.tsx"),
            output: {
              format: "es",
              hashCharacters: "hex",
              entryFileNames: "static/js/main.[hash:8].js",
              chunkFileNames: "static/js/[name].[hash:8].chunk.js",
              assetFileNames: "static/media/[name].[hash:8][extname]",
              sourcemapPathTransform: sourcePathAsInBuild(webDir, () => outDir),
            },
          },
        },
      };
    },
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).filter((file) => file.type === "chunk") as unknown as Chunk[];
      const entries = chunks.filter((chunk) => chunk.isEntry);
      if (entries.length !== 1) this.error(`expected one entry bundle, got ${entries.length}`);
      const entry = entries[0]!;
      const problems = entryProblems(entry);
      if (problems.length > 0) this.error(`${entry.fileName} cannot run as a classic script: ${problems.join("; ")}`);

      const template = readFileSync(resolve(webDir, "index.html"), "utf8");
      if (!template.includes(`src="${entryScript}"`)) this.error(`index.html does not load ${entryScript}`);
      this.emitFile({
        type: "asset",
        fileName: "index.html",
        source: minifyHtml(template.replace(`src="${entryScript}"`, `src="/${entry.fileName}"`)),
      });
      this.emitFile({ type: "asset", fileName: "asset-manifest.json", source: assetManifest(entry, chunks) });
      const notices = licenceNotices(entry, webDir);
      this.emitFile({ type: "asset", fileName: `${entry.fileName}.LICENSE.txt`, source: notices });
    },
  }];
}

export const webRoot = dirname(new URL(import.meta.url).pathname);
