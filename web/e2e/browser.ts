// Shared set-up for the page's browser tests: serves the built page with
// Vite's preview server and drives Debian's Chromium through playwright-core.
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { preview, type PreviewServer } from "vite";
import { afterAll, beforeAll } from "vitest";

export const chromiumPath = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

// Without these flags Chromium keeps trying to reach Google's services, which
// this machine's closed network refuses.
export const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export interface PageHarness {
  readonly baseUrl: string;
  newPage(options?: Parameters<Browser["newPage"]>[0]): Promise<Page>;
  close(): Promise<void>;
}

/** Serves a built page: by default the program's own, web/dist. */
export async function startHarness(
  root = new URL("..", import.meta.url).pathname,
  outDir = "dist",
): Promise<PageHarness> {
  const server: PreviewServer = await preview({
    root,
    build: { outDir },
    preview: { port: 0, host: "127.0.0.1", strictPort: false },
    logLevel: "silent",
  });
  const address = server.httpServer.address();
  if (address === null || typeof address === "string") throw new Error("preview server has no port");
  const baseUrl = `http://127.0.0.1:${address.port}/`;
  const browser: Browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
  });
  return {
    baseUrl,
    newPage: (options) => browser.newPage(options),
    async close() {
      await browser.close();
      await new Promise<void>((resolve) => server.httpServer.close(() => resolve()));
    },
  };
}

/** Where the browser tests leave their screenshots: artifacts/ at the repository root. */
export function artifactsFolder(): string {
  const folder = fileURLToPath(new URL("../../artifacts/", import.meta.url));
  mkdirSync(folder, { recursive: true });
  return folder;
}

/** One harness for the whole test file, started before its tests and closed after them. */
export function sharedHarness(): () => PageHarness {
  let harness: PageHarness | undefined;
  beforeAll(async () => {
    harness = await startHarness();
  }, 60_000);
  afterAll(async () => {
    await harness?.close();
  });
  return () => harness!;
}
