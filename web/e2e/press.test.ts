// The press view in Chromium against the built page: bleeding panels show
// past their sheet but cover neither another sheet nor any text, in both
// languages and both themes.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { laidOutSamples } from "../core/samples";
import { artifactsFolder, sharedHarness } from "./browser";

const artifacts = artifactsFolder();
const harness = sharedHarness();

/** Every place where the art of a sheet lies over another sheet, a text, or outside the pane. */
function artOverlaps(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const meets = (a: DOMRect, b: DOMRect) =>
      a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
    const textBox = (element: Element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return range.getBoundingClientRect();
    };
    const pane = document.querySelector(".pane.stages .pane-body")!.getBoundingClientRect();
    const sheets = [...document.querySelectorAll(".sheets .pagewrap")];
    const texts = [...document.querySelectorAll(".press-size, .press-howto, .press-acts .pill, .sheets .page .no")];
    const faults: string[] = [];
    sheets.forEach((sheet, i) => {
      for (const art of sheet.querySelectorAll(".pclip, .pframe, .balloon, .sfx")) {
        const box = art.getBoundingClientRect();
        const what = `P.${i + 1} ${art.getAttribute("class")}`;
        sheets.forEach((other, j) => {
          if (j !== i && meets(box, other.getBoundingClientRect())) faults.push(`${what} over sheet ${j + 1}`);
        });
        for (const text of texts) if (meets(box, textBox(text))) faults.push(`${what} over "${text.textContent}"`);
        if (box.left < pane.left || box.right > pane.right) faults.push(`${what} outside the pane`);
      }
    });
    return faults;
  });
}

describe("the press view in a browser", () => {
  it("keeps the bleeding panels off the other sheets and the texts", async () => {
    for (const lang of ["ja", "en"] as const) {
      for (const theme of ["light", "dark"] as const) {
        const page = await harness().newPage({ viewport: { width: 1320, height: 860 }, colorScheme: theme });
        await page.addInitScript((l) => localStorage.setItem("quil.lang", l), lang);
        await page.goto(`${harness().baseUrl}?stage=press`);
        for (const [w, work] of laidOutSamples.entries()) {
          await page.locator(".work").nth(w).click();
          await page.waitForFunction((i) => document.querySelectorAll(".work")[i]?.classList.contains("on"), w);
          await page.locator(".sheets .pagewrap").first().waitFor();
          await page.evaluate(() => document.fonts.ready);
          expect(await artOverlaps(page), `${work.meta.title} ${lang} ${theme}`).toEqual([]);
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
  }, 120_000);
});
