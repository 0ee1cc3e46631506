// The press view in Chromium against the built page: bleeding panels show
// past their sheet but cover neither another sheet nor any text, in both
// languages and both themes; printed, each sheet holds a page of its own.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { inkOfAnotherSheet, pdfPages, pdfPixels, withSliverOf } from "../../e2e/shell/pdf.mjs";
import { pressArtOverlaps } from "../../e2e/shell/pressSheets.mjs";
import { pressSheetFor } from "../core/press";
import { laidOutSamples } from "../core/samples";
import { artifactsFolder, sharedHarness } from "./browser";

const artifacts = artifactsFolder();
const harness = sharedHarness();

/** Opens the `w`th work in the press view and waits for its sheets and fonts. */
async function showWork(page: Page, w: number): Promise<void> {
  await page.locator(".work").nth(w).click();
  await page.waitForFunction((i) => document.querySelectorAll(".work")[i]?.classList.contains("on"), w);
  await page.locator(".sheets .pagewrap").first().waitFor();
  await page.evaluate(() => document.fonts.ready);
}

describe("the press view in a browser", () => {
  it("keeps the bleeding panels off the other sheets and the texts", async () => {
    for (const lang of ["ja", "en"] as const) {
      for (const theme of ["light", "dark"] as const) {
        const page = await harness().newPage({ viewport: { width: 1320, height: 860 }, colorScheme: theme });
        await page.addInitScript((l) => localStorage.setItem("quil.lang", l), lang);
        await page.goto(`${harness().baseUrl}?stage=press`);
        for (const [w, work] of laidOutSamples.entries()) {
          await showWork(page, w);
          expect(await page.evaluate(pressArtOverlaps), `${work.meta.title} ${lang} ${theme}`).toEqual([]);
          const name = `press-chromium-${work.meta.title}-${lang}-${theme}`;
          const body = page.locator(".pane.stages .pane-body");
          await body.evaluate((e) => (e.scrollTop = 0));
          await page.screenshot({ path: `${artifacts}${name}-top.png` });
          // Where the first sheet meets the second.
          await page
            .locator(".sheets .pagewrap")
            .nth(1)
            .evaluate((e) => e.scrollIntoView({ block: "center" }));
          await page.screenshot({ path: `${artifacts}${name}-between.png` });
        }
        await page.close();
      }
    }
  });

  it("keeps them off at 900 × 600 too, where the sheets scroll sideways in the pane", async () => {
    const page = await harness().newPage({ viewport: { width: 900, height: 600 } });
    await page.goto(`${harness().baseUrl}?stage=press`);
    for (const [w, work] of laidOutSamples.entries()) {
      await showWork(page, w);
      // The pane is narrower than a sheet here: art past its sides is scrolled to, not covered.
      const faults = (await page.evaluate(pressArtOverlaps)).filter((f) => !f.endsWith("outside the pane"));
      expect(faults, work.meta.title).toEqual([]);
      await page
        .locator(".sheets .pagewrap")
        .nth(1)
        .evaluate((e) => e.scrollIntoView({ block: "center" }));
      await page.screenshot({ path: `${artifacts}press-chromium-${work.meta.title}-900x600-between.png` });
    }
    await page.close();
  });

  it("prints each sheet on a page of its own, with no ink of another sheet in its bleed", async () => {
    const page = await harness().newPage({ viewport: { width: 1320, height: 860 } });
    await page.goto(`${harness().baseUrl}?stage=press`);
    for (const [w, work] of laidOutSamples.entries()) {
      await showWork(page, w);
      const file = `${artifacts}press-chromium-${work.meta.title}.pdf`;
      await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
      expect(pdfPages(file).count).toBe(work.pages.length);
      const sheet = pressSheetFor(work.meta.pageSize, work.meta.bleedMm);
      // 200 dpi: a sliver of half a millimetre is four rows of pixels.
      const printed = pdfPixels(file, 200);
      expect(
        printed.map((p) => inkOfAnotherSheet(p, sheet)),
        work.meta.title,
      ).toEqual(work.pages.map(() => 0));
      // The check finds a sliver of the next sheet, 0.5 mm deep, wherever
      // that sheet has ink at its top edge.
      const planted = printed.slice(0, -1).map((p, n) => inkOfAnotherSheet(withSliverOf(p, printed[n + 1]!, 4), sheet));
      const inkAtTop = printed.slice(1).map((p) => p.pixels.subarray(0, p.width * 3 * 4).some((v) => v < 180));
      expect(inkAtTop.some(Boolean), `${work.meta.title}: no sheet with ink at its top edge`).toBe(true);
      expect(
        planted.map((found) => found > 0),
        work.meta.title,
      ).toEqual(inkAtTop);
    }
    await page.close();
  });
});
