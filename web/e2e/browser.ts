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

/**
 * How long a browser test waits for a page's condition (an element, a
 * navigation, an action's target) before it fails, naming what it waited for:
 * long enough for a busy machine, where the parts the page loads on demand take
 * seconds to arrive, and below the tests' own time-out.
 */
export const pageWaitMs = 30_000;

/** A new page of `browser` that waits for its conditions up to pageWaitMs. */
export async function openPage(browser: Browser, options?: Parameters<Browser["newPage"]>[0]): Promise<Page> {
  const page = await browser.newPage(options);
  page.setDefaultTimeout(pageWaitMs);
  page.setDefaultNavigationTimeout(pageWaitMs);
  return page;
}

/**
 * Asks the page for an image that does not exist and waits until it has
 * failed. An image the page had asked for before, of the same server, has had
 * its answer by then and any handler of its has run: a check that outside text
 * made the page load or run nothing can follow this instead of a fixed wait.
 */
export async function afterEarlierImages(page: Page): Promise<void> {
  await page.evaluate(
    () =>
      new Promise<void>((done) => {
        const probe = new Image();
        probe.onload = probe.onerror = () => done();
        probe.src = `/no-such-image-${Date.now()}.png`;
      }),
  );
}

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
    newPage: (options) => openPage(browser, options),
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
  });
  afterAll(async () => {
    await harness?.close();
  });
  return () => harness!;
}
