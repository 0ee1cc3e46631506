// Lint rules for the page. Besides the usual checks they keep the layers
// apart: the studio core stays free of React and the DOM, the views reach the
// shell only through the studio, and test-only packages stay in tests.
import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const testFiles = ["**/*.test.ts", "**/*.test.tsx", "**/testing/**", "e2e/**", "bench/**", "*.config.ts"];

const devOnlyPackages = {
  group: ["vitest", "vitest/*", "@testing-library/*", "happy-dom", "fast-check", "playwright-core"],
  message: "Test-only packages belong in test files and testing/ folders.",
};

const domGlobals = [
  "window",
  "document",
  "navigator",
  "location",
  "localStorage",
  "sessionStorage",
  "self",
  "Element",
  "HTMLElement",
  "KeyboardEvent",
  "PointerEvent",
  "MouseEvent",
  "ResizeObserver",
  "MutationObserver",
  "requestAnimationFrame",
  "getComputedStyle",
  "matchMedia",
].map((name) => ({ name, message: "The studio core has no DOM; the views own the page." }));

const shellReach = [
  {
    group: ["**/core/bridge", "**/core/stores", "**/core/memoryEventStore"],
    message: "Views reach the shell and the stores only through the studio.",
  },
  {
    group: ["**/core/ports"],
    importNames: [
      "callCommand",
      "inShell",
      "bridgeEventStore",
      "bridgeStorePath",
      "bridgeImageGenerator",
      "commandEventStore",
      "commandImageGenerator",
      "createReactiveStore",
      "createPlainStore",
      "appVersion",
    ],
    message: "Views reach the shell and the stores only through the studio.",
  },
  {
    group: ["**/core/update/updaterBackend", "**/core/update/updaterCalls", "**/core/update/processCalls"],
    message: "Views read the update state, never the updater itself.",
  },
  { group: ["zustand", "zustand/*"], message: "Views subscribe through the kit's useStore." },
];

export default defineConfig([
  globalIgnores(["dist/", "node_modules/", "test-results/"]),
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    rules: {
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["core/**/*.ts"],
    languageOptions: { globals: { ...globals.es2022 } },
    rules: {
      "no-restricted-globals": ["error", ...domGlobals],
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["react", "react/*", "react-dom", "react-dom/*", "lucide-react", "react-markdown"],
              message: "The studio core renders nothing; React belongs to the views.",
            },
            { regex: "^(\\.\\./)+views(/.*)?$", message: "The core never reaches into the views." },
            devOnlyPackages,
          ],
        },
      ],
    },
  },
  {
    files: ["views/**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "no-restricted-imports": ["error", { patterns: [...shellReach, devOnlyPackages] }],
    },
  },
  {
    // Only the bootstrap builds the studio.
    files: ["views/**/*.{ts,tsx}"],
    ignores: ["views/main.tsx"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            ...shellReach,
            devOnlyPackages,
            {
              group: ["**/core/studio", "**/core/studio/*"],
              importNames: ["createApp"],
              message: "Only the bootstrap calls createApp.",
            },
          ],
        },
      ],
    },
  },
  {
    files: testFiles,
    languageOptions: { globals: { ...globals.node } },
    rules: {
      // Tests may reach anything; the layer rules above are for the product.
      "no-restricted-imports": "off",
      "no-restricted-globals": "off",
    },
  },
  {
    files: ["core/**/*.test.ts", "core/**/testing/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["react", "react/*", "react-dom", "react-dom/*"],
              message: "The studio core renders nothing; React belongs to the views.",
            },
          ],
        },
      ],
    },
  },
  { files: ["*.js", "*.config.ts", "tools/**"], languageOptions: { globals: { ...globals.node } } },
]);
