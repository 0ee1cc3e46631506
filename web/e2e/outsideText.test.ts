// The two renderers of outside text in the real engine: hostile chat lines and
// hostile Markdown create no element of their own, run no script and load
// nothing.
import type { Page } from "playwright-core";
import { chromium, type Browser } from "playwright-core";
import { createServer, type ViteDevServer } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { afterEarlierImages, chromiumArgs, chromiumPath, openPage } from "./browser";

let server: ViteDevServer;
let browser: Browser;
let base: string;
const setupMs = 90_000;

beforeAll(async () => {
  server = await createServer({
    root: new URL("..", import.meta.url).pathname,
    server: { port: 0, host: "127.0.0.1", strictPort: false },
    logLevel: "silent",
  });
  await server.listen();
  const address = server.httpServer!.address();
  if (address === null || typeof address === "string") throw new Error("dev server has no port");
  base = `http://127.0.0.1:${address.port}`;
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
  // The dev server compiles the page and bundles the packages it imports when a
  // browser first asks for them, which on a busy machine takes longer than a
  // test waits for a page: have it done here, within the set-up's own bound.
  const page = await openPage(browser);
  page.setDefaultTimeout(setupMs);
  page.setDefaultNavigationTimeout(setupMs);
  await drawOutside(page, ["**compiled**"]);
  await page.close();
}, 2 * setupMs);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const hostile = (base: string) => [
  `<img src=x onerror="window.__pwned='img'">`,
  `[click me](javascript:window.__pwned='link')`,
  `| a |\n|---|\n| <script>window.__pwned='script'</script> |`,
  `<iframe src="javascript:window.top.__pwned='iframe'"></iframe>`,
  `![pixel](${base}/pixel.png)`,
  `**<b onmouseover="window.__pwned='bold'">bold</b>** and \`<svg onload="window.__pwned='svg'">\``,
  `<a href="javascript:window.__pwned='anchor'">raw anchor</a>`,
  `[not ours](quil:handoff/m-ABC) [ours](quil:handoff/m-0199abcd) [data](data:text/html,<script>window.__pwned='data'</script>)`,
];

async function drawOutside(page: Page, texts: readonly string[]) {
  await page.addInitScript((t) => {
    (window as unknown as { __outside: readonly string[] }).__outside = t;
  }, texts);
  await page.goto(`${base}/e2e/fixtures/outsideText.html`);
  // Both renderers have drawn every text: the Markdown one loads on demand.
  await page.waitForFunction(
    (count) => document.querySelectorAll("[data-source] .qz-md").length === count,
    texts.length,
  );
}

describe("outside text in the chat's and the guide's renderers", () => {
  it("creates no element from hostile text, runs no script and loads no image", async () => {
    const page = await openPage(browser);
    const requested: string[] = [];
    page.on("request", (r) => requested.push(r.url()));
    const texts = hostile(base);
    await drawOutside(page, texts);
    await afterEarlierImages(page);

    const found = await page.evaluate(() => ({
      pwned: (window as unknown as { __pwned?: string }).__pwned ?? null,
      elements: [
        ...document.querySelectorAll("#root img, #root script, #root iframe, #root svg, #root object, #root embed"),
      ].map((e) => e.tagName),
      anchors: [...document.querySelectorAll("#root a")].map((a) => a.getAttribute("href")),
      buttons: [...document.querySelectorAll("#root button")].map((b) => b.textContent),
      cells: [...document.querySelectorAll("#root td")].map((c) => c.textContent),
    }));
    expect(found.pwned).toBeNull();
    expect(found.elements).toEqual([]);
    // No address other than a safe one survives as a link.
    expect(found.anchors.every((href) => href !== null && /^https?:/.test(href))).toBe(true);
    expect(found.buttons).toEqual(["ours →"]);
    expect(found.cells).toContain("<script>window.__pwned='script'</script>");
    expect(requested.some((url) => url.endsWith("/pixel.png"))).toBe(false);
    // The markup is shown as the text it is.
    expect(await page.locator('[data-source="0"] .inline').textContent()).toBe(texts[0]);
    await page.close();
  });

  it("opens an app link of a known slug only through its button", async () => {
    const page = await openPage(browser);
    await drawOutside(page, ["[ours](quil:handoff/m-0199abcd)"]);
    await page.getByRole("button", { name: "ours →" }).click();
    expect(await page.evaluate(() => window.__opened)).toEqual(["m-0199abcd"]);
    expect(page.url()).toMatch(/outsideText\.html$/);
    await page.close();
  });
});
