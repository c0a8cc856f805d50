import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { pageBuild, webRoot } from "./pageBuild";

export default defineConfig({
  plugins: [react(), pageBuild(webRoot)],
});
