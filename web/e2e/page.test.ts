import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { splitStageViews } from "../../e2e/shell/splitViews.mjs";
import { startHarness, type PageHarness } from "./browser";

let harness: PageHarness;

beforeAll(async () => {
  harness = await startHarness();
}, 60_000);

afterAll(async () => {
  await harness?.close();
});

describe("the page in an ordinary browser", () => {
  it("loads its scripts and renders into the root without errors", async () => {
    const page = await harness.newPage();
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(e.message));
    // Chromium asks every site for /favicon.ico on its own; the page never does.
    page.on("response", (r) => {
      if (r.status() >= 400 && !r.url().endsWith("/favicon.ico")) errors.push(`${r.status()} ${r.url()}`);
    });
    await page.goto(harness.baseUrl);
    await page.waitForSelector("#root > *");
    expect(await page.title()).toBe("quillmar");
    expect(errors).toEqual([]);
    await page.close();
  });
});

/** The scripts the built page's head names: the first script and what it imports. */
function firstLoadScripts(): string[] {
  const html = readFileSync(new URL("../dist/index.html", import.meta.url), "utf8");
  return [...html.matchAll(/<(?:script|link rel="modulepreload")[^>]*(?:src|href)="\.\/([^"]+\.js)"/g)].map(
    (m) => m[1]!,
  );
}

describe("the first script", () => {
  it("leaves the views the first screen does not show to fetches made once it is drawn", async () => {
    const page = await harness.newPage({ viewport: { width: 1320, height: 860 } });
    await page.goto(harness.baseUrl);
    await page.waitForSelector(".pane.stages");
    await page.waitForLoadState("networkidle");
    const { beforePaint, after } = await page.evaluate(() => {
      const painted = performance.getEntriesByName("first-contentful-paint")[0]!.startTime;
      const scripts = performance
        .getEntriesByType("resource")
        .filter((e) => e.name.endsWith(".js"))
        .map((e) => ({ path: new URL(e.name).pathname.replace(/^\//, ""), at: e.startTime }));
      return {
        beforePaint: scripts.filter((s) => s.at < painted).map((s) => s.path),
        after: scripts.filter((s) => s.at >= painted).map((s) => s.path),
      };
    });
    expect(beforePaint.sort()).toEqual(firstLoadScripts().sort());
    expect(after.length).toBeGreaterThan(0);

    // Fetched ahead, every stage and the reader open without fetching anything.
    const late: string[] = [];
    page.on("request", (r) => {
      if (r.resourceType() === "script") late.push(r.url());
    });
    const tabs = page.locator(".tabs button");
    for (let i = 0; i < (await tabs.count()); i++) {
      await tabs.nth(i).click();
      await page.waitForFunction((n) => document.querySelectorAll(".tabs button")[n]?.classList.contains("on"), i);
    }
    await page.locator(".preview-row button").click();
    await page.waitForSelector(".reader");
    expect(late).toEqual([]);
    await page.close();
  });

  it.each(splitStageViews)(
    "opened on the stage %s by its address, draws that stage's view with the first screen",
    async (stage, selector) => {
      const page = await harness.newPage({ viewport: { width: 1320, height: 860 } });
      // Whether the view is there in the very commit that first fills the root.
      await page.addInitScript((viewSelector) => {
        new MutationObserver((_, observer) => {
          if ((document.getElementById("root")?.childElementCount ?? 0) === 0) return;
          observer.disconnect();
          const body = document.querySelector(".pane.stages .pane-body");
          (window as unknown as { firstScreenHasView: boolean }).firstScreenHasView =
            body?.querySelector(viewSelector) != null;
        }).observe(document, { childList: true, subtree: true });
      }, selector);
      await page.goto(`${harness.baseUrl}?stage=${stage}`);
      await page.waitForSelector(".pane.stages");
      expect(await page.evaluate(() => (window as unknown as { firstScreenHasView: boolean }).firstScreenHasView)).toBe(
        true,
      );
      await page.close();
    },
  );
});
