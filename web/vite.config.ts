import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";

// Every screen draws Latin text and digits in the Latin face, and text in a
// face still loading is held back from the first paint. Asking for the face
// from the page's head lets it arrive while the script loads, instead of
// after the first layout finds it missing.
function preloadLatinFace(): Plugin {
  return {
    name: "preload-latin-face",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        const face = Object.keys(context.bundle ?? {}).find((name) =>
          /\/geist-latin-wght-normal-[^/]*\.woff2$/.test(name),
        );
        if (face === undefined) return [];
        return [
          {
            tag: "link",
            attrs: { rel: "preload", as: "font", type: "font/woff2", crossorigin: "", href: `./${face}` },
            injectTo: "head",
          },
        ];
      },
    },
  };
}

// A package importing React by a path the aliases below miss would bring all
// of React DOM back into the first script without any other sign.
function shipNoReact(): Plugin {
  return {
    name: "ship-no-react",
    apply: "build",
    generateBundle() {
      const react = [...this.getModuleIds()].filter((id) => /[\\/]node_modules[\\/]react(-dom)?[\\/]/.test(id));
      if (react.length > 0) this.error(`React itself was bundled: ${react.join(", ")}`);
    },
  };
}

export default defineConfig({
  plugins: [react(), preloadLatinFace(), shipNoReact()],
  // The views are written against React's API and run on Preact's compatible
  // runtime: React DOM alone was half of the first script, and the web view
  // parses all of it before the page's first statement runs.
  resolve: {
    alias: [
      { find: /^react-dom\/client$/, replacement: "preact/compat/client" },
      { find: /^react-dom$/, replacement: "preact/compat" },
      { find: /^react\/jsx-(dev-)?runtime$/, replacement: "preact/jsx-runtime" },
      { find: /^react$/, replacement: "preact/compat" },
    ],
  },
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The shell serves assets from its own table by exact path; stable
    // names keep that table and the script-hash list reproducible.
    assetsInlineLimit: 0,
  },
  test: {
    // The property tests check hundreds of generated pages against the slow
    // reference; on a small, busy machine that takes far longer than the default.
    // It stays above the views' waits for what loads on demand (views/testing/setup.ts).
    testTimeout: 60_000,
    // Packages that import React are run through the aliases above too, so
    // the tests render with the runtime the program ships.
    server: { deps: { inline: [/@testing-library\/preact/, /react-markdown/, /lucide-react/] } },
    projects: [
      { extends: true, test: { name: "core", include: ["core/**/*.test.ts"], environment: "node" } },
      { extends: true, test: { name: "tools", include: ["tools/**/*.test.ts"], environment: "node" } },
      {
        extends: true,
        test: {
          name: "views",
          include: ["views/**/*.test.ts", "views/**/*.test.tsx"],
          environment: "happy-dom",
          setupFiles: ["views/testing/setup.ts"],
        },
        // Packages resolve to the entries the page's build takes: lucide-react
        // would otherwise give Node its CommonJS entry, which requires React
        // itself and bypasses the aliases.
        resolve: { conditions: ["module", "browser", "development|production"] },
      },
    ],
  },
});
