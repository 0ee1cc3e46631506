import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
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
    testTimeout: 60_000,
    projects: [
      { extends: true, test: { name: "core", include: ["core/**/*.test.ts"], environment: "node" } },
      {
        extends: true,
        test: {
          name: "views",
          include: ["views/**/*.test.ts", "views/**/*.test.tsx"],
          environment: "happy-dom",
          setupFiles: ["views/testing/setup.ts"],
        },
      },
    ],
  },
});
