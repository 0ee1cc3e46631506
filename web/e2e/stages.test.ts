// The stage pane in Chromium against the built page: every stage of both
// sample works in both languages, art asked for through a stand-in shell, and
// the press view printed to PDF with the page's own print rules.
import { statSync } from "node:fs";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { countPixels, pdfPages, pdfPixels, pdfText, strayAtTrim } from "../../e2e/shell/pdf.mjs";
import { pressSheetFor } from "../core/press";
import { laidOutSamples } from "../core/samples";
import { stages } from "../core/studio";
import { fakeShellInitScript } from "../core/testing/fakeShell";
import { artifactsFolder, sharedHarness } from "./browser";

const artifacts = artifactsFolder();
const harness = sharedHarness();

// A plain magenta picture, easy to find again in the printed pages.
const artImage =
  "data:image/svg+xml," +
  encodeURIComponent(
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><rect width='40' height='40' fill='#ff00ff'/></svg>",
  );

/** A shell that stores nothing and draws every panel magenta. */
function standInShell(): string {
  const answers = {
    quil_store_path: "/data/app.quillmar.desktop/events.sqlite3",
    quil_events_load: [],
    quil_events_append: null,
    quil_art_available: true,
    quil_art_generate: { ok: "true", sha256: "ab".repeat(32), bytes: 120 },
    quil_art_read: artImage,
  };
  return fakeShellInitScript(answers);
}

async function open(lang: "ja" | "en", shell = false): Promise<{ page: Page; errors: string[] }> {
  const page = await harness().newPage();
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.addInitScript((l) => localStorage.setItem("quil.lang", l), lang);
  if (shell) await page.addInitScript(standInShell());
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(harness().baseUrl);
  await page.waitForSelector(".pane.stages");
  await page.evaluate(() => document.fonts.ready);
  return { page, errors };
}

async function openWork(page: Page, index: number): Promise<void> {
  await page.locator(".work").nth(index).click();
  await page.waitForFunction((i) => document.querySelectorAll(".work")[i]?.classList.contains("on"), index);
}

async function openStage(page: Page, index: number): Promise<void> {
  await page.locator(".tabs button").nth(index).click();
  await page.waitForFunction((i) => document.querySelectorAll(".tabs button")[i]?.classList.contains("on"), index);
}

describe("the stage pane in a browser", () => {
  it("shows all nine stages of both works in Japanese and English", async () => {
    for (const lang of ["ja", "en"] as const) {
      const { page, errors } = await open(lang);
      for (const [w, work] of laidOutSamples.entries()) {
        await openWork(page, w);
        for (const [i, stage] of stages.entries()) {
          await openStage(page, i);
          const body = page.locator(".pane.stages .pane-body");
          if (stage === "story") await body.locator(".doc h4").first().waitFor();
          else if (stage === "press") await body.locator(".sheets .pagewrap").first().waitFor();
          else if (stage !== "beats") await body.locator(".spread .page").first().waitFor();
          expect(await page.locator(".tabs button.on").textContent()).toContain(String(i + 1));
          await page.screenshot({
            path: `${artifacts}stages-chromium-${work.meta.title}-${i + 1}-${stage}-${lang}.png`,
          });
        }
      }
      expect(errors).toEqual([]);
      await page.close();
    }
  });

  it("keeps the print style exactly while the press view is shown", async () => {
    const { page } = await open("ja");
    const hasStyle = () => page.evaluate(() => document.getElementById("quil-print-css") !== null);
    expect(await hasStyle()).toBe(false);
    await openStage(page, stages.indexOf("press"));
    expect(await hasStyle()).toBe(true);
    expect(await page.evaluate(() => document.getElementById("quil-print-css")?.textContent)).toContain(
      "@page { size: 188mm 263mm; margin: 0; }",
    );
    await openStage(page, stages.indexOf("letter"));
    expect(await hasStyle()).toBe(false);
    await page.close();
  });

  it("prints the press view of each work: one 188 × 263 mm page per sheet, with its art and letters", async () => {
    for (const [w, work] of laidOutSamples.entries()) {
      const { page, errors } = await open("ja", true);
      await openWork(page, w);
      await openStage(page, stages.indexOf("final"));
      await page.locator(".art-card .pill.go").first().click();
      await page.locator(".art-card .artshot").first().waitFor();
      await openStage(page, stages.indexOf("press"));
      await page.locator(".sheets .pagewrap").first().waitFor();
      const file = `${artifacts}stages-chromium-press-${work.meta.title}.pdf`;
      const started = performance.now();
      await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
      const took = performance.now() - started;
      console.log(`print ${work.meta.title}: ${took.toFixed(0)} ms, ${statSync(file).size} bytes`);

      const { count, sizes } = pdfPages(file);
      expect(count).toBe(work.pages.length);
      for (const size of sizes) {
        expect(size.widthMm).toBeCloseTo(188, 0);
        expect(size.heightMm).toBeCloseTo(263, 0);
      }
      const [first] = pdfPixels(file);
      // The art of the first panel asked for, printed on page 1.
      expect(countPixels(first!, (r, g, b) => r > 200 && g < 80 && b > 200)).toBeGreaterThan(20);
      // A spoken line of the work on its sheet (letters print as text).
      const line = work.pages.flatMap((p) => p.panels.flatMap((panel) => panel.balloons ?? []))[0]!.text;
      const text = pdfText(file).replace(/\s/g, "");
      for (const char of line.replace(/\s/g, "")) expect(text).toContain(char);
      // Only the art prints: no shadow, outline or guide of the screen view at the trim line.
      const sheet = pressSheetFor(work.meta.pageSize, work.meta.bleedMm);
      expect(pdfPixels(file, 150).map((printed) => strayAtTrim(printed, sheet))).toEqual(work.pages.map(() => 0));
      expect(errors).toEqual([]);
      await page.close();
    }
  });
});
