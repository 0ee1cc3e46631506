// The page renderer in Chromium, on the fixture page: balloons in both
// writing modes, sound-effect strokes, art clipped to the panels, a letter
// drag with pointer capture, and the reader's themes and keys. Screenshots go
// to artifacts/ at the repository root.
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { PageHarness } from "./browser";
import type { ShowOptions } from "./fixture/main";
import { startFixture } from "./fixture/harness";

const artifacts = fileURLToPath(new URL("../../artifacts/", import.meta.url));
let harness: PageHarness;
let page: Page;
const errors: string[] = [];

beforeAll(async () => {
  mkdirSync(artifacts, { recursive: true });
  harness = await startFixture();
  page = await harness.newPage({ viewport: { width: 1320, height: 900 } });
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`${harness.baseUrl}index.html`);
  await page.waitForFunction(() => "fixture" in window);
});

afterAll(async () => {
  await harness?.close();
});

type FixtureWindow = { fixture: { show(o: ShowOptions): void; studio: { state: { getState(): StudioLike } } } };
type StudioLike = {
  spread: number;
  reader: boolean;
  readerTheme: string;
  events: { type: string; payload: unknown }[];
  nemu: { pages: { panels: { label: string; balloons?: { at: [number, number] }[] }[] }[] };
};

async function show(options: ShowOptions): Promise<void> {
  await page.evaluate((o) => (window as unknown as FixtureWindow).fixture.show(o), options);
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => [...document.images].every((img) => img.complete));
}

const studioState = () => page.evaluate(() => (window as unknown as FixtureWindow).fixture.studio.state.getState());

describe("spreads of the works", () => {
  it.each([
    ["pinch", "ja", "vertical-rl"],
    ["umbrella", "ja", "vertical-rl"],
    ["english", "en", "horizontal-tb"],
  ] as const)("draws %s (%s) with fitted balloons, stroked sound effects and clipped art", async (work, lang, mode) => {
    await show({ work, lang, stage: "letter", art: true, spread: 1 });
    const drawn = await page.evaluate(() => {
      const spread = document.querySelector(".spread")!;
      const rect = (el: Element) => el.getBoundingClientRect();
      const art = [...spread.querySelectorAll<HTMLImageElement>(".pclip .art")];
      return {
        html: spread.innerHTML,
        balloons: [...spread.querySelectorAll(".balloon")].map((b) => {
          const text = b.querySelector(".btext")!;
          const shape = b.querySelector(".bshape");
          return {
            type: b.classList[1],
            mode: getComputedStyle(b).writingMode,
            text: { w: rect(text).width, h: rect(text).height },
            shape: shape
              ? { w: rect(shape).width, h: rect(shape).height, d: shape.querySelector("path")!.getAttribute("d") }
              : null,
          };
        }),
        sfx: [...spread.querySelectorAll<HTMLElement>(".sfx")].map((s) => ({
          stroke: parseFloat(getComputedStyle(s).getPropertyValue("-webkit-text-stroke-width")),
          mode: getComputedStyle(s).writingMode,
        })),
        panels: spread.querySelectorAll(".pwrap").length,
        art: art.map((img) => img.naturalWidth),
        // A press on a panel picks it; it never starts dragging the panel's picture away.
        draggableArt: art.filter((img) => img.draggable).length,
        clips: [...spread.querySelectorAll<HTMLElement>(".pclip")].map((c) => getComputedStyle(c).clipPath),
      };
    });
    expect(drawn.html).not.toContain("NaN");
    expect(drawn.balloons.length).toBeGreaterThan(0);
    for (const balloon of drawn.balloons) {
      expect(balloon.mode).toBe(mode);
      if (balloon.type === "mono" || balloon.type === "none") continue;
      // The outline hugs its text: around it, and never more than three times as large.
      expect(balloon.shape).not.toBeNull();
      expect(balloon.shape!.d).toMatch(/^M/);
      expect(balloon.shape!.w).toBeGreaterThan(balloon.text.w);
      expect(balloon.shape!.h).toBeGreaterThan(balloon.text.h);
      expect(balloon.shape!.w * balloon.shape!.h).toBeLessThan(9 * balloon.text.w * balloon.text.h);
    }
    for (const sfx of drawn.sfx) {
      expect(sfx.mode).toBe(mode);
      expect(sfx.stroke).toBeGreaterThan(0);
    }
    expect(drawn.art).toHaveLength(drawn.panels);
    expect(drawn.art.every((w) => w > 0)).toBe(true);
    expect(drawn.draggableArt).toBe(0);
    expect(drawn.clips.every((c) => c.startsWith("polygon("))).toBe(true);
    await page.locator(".spread").screenshot({ path: `${artifacts}page-chromium-${work}-${lang}.png` });
    expect(errors).toEqual([]);
  });
});

describe("a letter drag in the lettering stage", () => {
  it("captures the pointer, follows it and stores the drop as the letter's new anchor", async () => {
    await show({ work: "pinch", stage: "letter", spread: 1 });
    const balloon = page.locator(".balloon").first();
    await balloon.evaluate((el) => {
      const seen: boolean[] = [];
      el.addEventListener("pointermove", (event) => {
        const e = event as PointerEvent;
        if (e.buttons !== 0) seen.push(el.hasPointerCapture(e.pointerId));
      });
      (window as unknown as { captured: boolean[] }).captured = seen;
    });
    const box = (await balloon.boundingBox())!;
    const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x - 30, from.y + 20, { steps: 5 });
    // Leaving the letter does not end the drag: the pointer is captured.
    await page.mouse.move(from.x - 60, from.y + 40, { steps: 5 });
    await page.mouse.up();
    const captured = await page.evaluate(() => (window as unknown as { captured: boolean[] }).captured);
    expect(captured.length).toBeGreaterThan(0);
    expect(captured.every(Boolean)).toBe(true);
    await page.waitForFunction(() =>
      (window as unknown as FixtureWindow).fixture.studio.state
        .getState()
        .events.some((e: { type: string }) => e.type === "letter_placed"),
    );
    const state = await studioState();
    const placed = state.events.find((e) => e.type === "letter_placed")!.payload as {
      from: [number, number];
      to: [number, number];
    };
    expect(placed.to[0]).toBeLessThan(placed.from[0]);
    expect(placed.to[1]).toBeGreaterThan(placed.from[1]);
    const after = (await balloon.boundingBox())!;
    expect(after.x + after.width / 2).toBeCloseTo(from.x - 60, -1);
    expect(after.y + after.height / 2).toBeCloseTo(from.y + 40, -1);
    await page.locator(".spread").screenshot({ path: `${artifacts}page-chromium-letter-drag.png` });
  });
});

describe("the reader", () => {
  it("pages with the arrow keys and buttons in a right-bound work and switches themes", async () => {
    await show({ work: "pinch", stage: "letter", reader: true, spread: 0 });
    await page.keyboard.press("ArrowLeft");
    expect((await studioState()).spread).toBe(1);
    await page.getByRole("button", { name: "▶" }).click();
    expect((await studioState()).spread).toBe(0);
    await page.getByRole("button", { name: "◀" }).click();
    await page.getByRole("button", { name: "黒" }).click();
    expect(await page.locator(".rstage").getAttribute("class")).toBe("rstage dark");
    await page.screenshot({ path: `${artifacts}page-chromium-reader-dark.png` });
    await page.getByRole("button", { name: "生成り" }).click();
    await page.screenshot({ path: `${artifacts}page-chromium-reader-cream.png` });
    await page.keyboard.press("Escape");
    expect((await studioState()).reader).toBe(false);
  });

  it("pages forward with the right arrow in a left-bound work, never from its stage select", async () => {
    await show({ work: "english", lang: "en", stage: "letter", reader: true, spread: 0 });
    await page.keyboard.press("ArrowRight");
    expect((await studioState()).spread).toBe(1);
    await page.getByRole("combobox", { name: "Stages" }).focus();
    await page.keyboard.press("ArrowLeft");
    expect((await studioState()).spread).toBe(1);
    await page.screenshot({ path: `${artifacts}page-chromium-reader-english.png` });
    await page.keyboard.press("Escape");
  });
});
