import { defineConfig } from "vite";
import prefresh from "@prefresh/vite";
import react from "@vitejs/plugin-react";
import { pageBuild, webRoot } from "./pageBuild";

// The page is written against React's interfaces and runs on preact's
// compatibility layer, a much smaller runtime to load and start. React's
// fast refresh cannot redraw preact's components, so the development server
// refreshes them with preact's own (prefresh) instead.
export default defineConfig(({ command }) => ({
  plugins: [command === "build" ? react() : prefresh(), pageBuild(webRoot)],
  // The development server pre-bundles the packages before the first load,
  // so that no late find reloads the page: it looks for them from the start
  // script, which its scan of the entry document misses (a classic script
  // there), and adds the JSX runtime, which its scan does not see. Preact
  // itself is bundled too, so that the refresh runtime hooks into the preact
  // that the compatibility layer runs on.
  optimizeDeps: { entries: ["src/index.tsx"], include: ["preact", "preact/jsx-runtime"] },
  resolve: {
    alias: [
      { find: /^react(-dom)?$/, replacement: "preact/compat" },
      { find: /^react-dom\/client$/, replacement: "preact/compat/client" },
      { find: /^react\/jsx-(dev-)?runtime$/, replacement: "preact/jsx-runtime" },
    ],
  },
}));
