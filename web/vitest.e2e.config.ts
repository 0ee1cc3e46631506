import { defineConfig } from "vitest/config";

// The browser layer: runs against the built page in web/dist.
export default defineConfig({
  test: {
    include: ["e2e/**/*.test.ts"],
    // Each wait of a test has its own bound (pageWaitMs in e2e/browser.ts); these
    // only end a test or a set-up that hangs. Some walk every stage of both works
    // in two languages, or print and read back PDFs, and on a busy machine take
    // minutes; a set-up starts a server and a browser, or builds a page.
    testTimeout: 300_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
