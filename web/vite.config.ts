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
  // The refresh runtime hooks into the same preact that the pre-bundled
  // compatibility layer runs on.
  optimizeDeps: { include: ["preact"] },
  resolve: {
    alias: [
      { find: /^react(-dom)?$/, replacement: "preact/compat" },
      { find: /^react-dom\/client$/, replacement: "preact/compat/client" },
      { find: /^react\/jsx-(dev-)?runtime$/, replacement: "preact/jsx-runtime" },
    ],
  },
}));
