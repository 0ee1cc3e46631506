import { defineConfig } from "vitest/config";

// The browser layer: runs against the built page in web/dist.
export default defineConfig({
  test: {
    include: ["e2e/**/*.test.ts"],
    testTimeout: 120_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
