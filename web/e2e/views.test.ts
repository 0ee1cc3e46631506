// What a user sees stay in place and stay readable, in Chromium against the
// built page: the current stage's tab, the reader's paging buttons, the
// composer's height, the contrast of badges and chips, disabled buttons and
// the language switch's focus ring. Screenshots go to artifacts/.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { laidOutSamples } from "../core/samples";
import { fakeShellInitScript } from "../core/testing/fakeShell";
import { artifactsFolder, sharedHarness } from "./browser";

const artifacts = artifactsFolder();
const harness = sharedHarness();

interface OpenOptions {
  readonly width?: number;
  readonly height?: number;
  readonly lang?: "ja" | "en";
  readonly scheme?: "light" | "dark";
  readonly query?: string;
  /** A script run before the page's own, such as a stand-in shell. */
  readonly init?: string;
}

async function open(options: OpenOptions = {}): Promise<Page> {
  const page = await harness().newPage();
  await page.setViewportSize({ width: options.width ?? 1400, height: options.height ?? 900 });
  await page.emulateMedia({ colorScheme: options.scheme ?? "light" });
  await page.addInitScript((l) => localStorage.setItem("quil.lang", l), options.lang ?? "ja");
  if (options.init) await page.addInitScript(options.init);
  await page.goto(`${harness().baseUrl}${options.query ?? ""}`);
  await page.waitForSelector(".pane.stages");
  await page.evaluate(() => document.fonts.ready);
  return page;
}

/** How far the current tab lies outside the strip, in px (0 when it shows whole), and which it is. */
const currentTab = (page: Page) =>
  page.evaluate(() => {
    const strip = document.querySelector(".tabs")!.getBoundingClientRect();
    const tab = document.querySelector(".tabs button.on")!;
    const box = tab.getBoundingClientRect();
    return {
      number: tab.querySelector(".n")!.textContent,
      // Layout works in fractions of a pixel, scrolling in whole pixels.
      outside: Math.round(Math.max(0, strip.left - box.left) + Math.max(0, box.right - strip.right)),
    };
  });

/** Waits a frame, so that resize observers have run. */
const settle = (page: Page) =>
  page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

describe("the current stage's tab", () => {
  it.each([
    ["1400×900, ja", 1400, 900, "ja"],
    ["900×600, en", 900, 600, "en"],
  ] as const)("stays wholly in the strip however the stage changes (%s)", async (name, width, height, lang) => {
    const page = await open({ width, height, lang });
    await settle(page);
    expect(await currentTab(page)).toEqual({ number: "4", outside: 0 });

    // From the chat: asking for the lettering opens its stage.
    await page.fill(".composer textarea", lang === "ja" ? "写植を見たい" : "show the lettering");
    await page.press(".composer textarea", "Enter");
    await page.waitForFunction(() => document.querySelector(".tabs button.on .n")?.textContent === "7");
    await settle(page);
    expect(await currentTab(page)).toEqual({ number: "7", outside: 0 });

    // From the reader's list of stages, back to the first and on to the last.
    for (const [stage, number] of [
      ["story", "1"],
      ["press", "9"],
    ] as const) {
      await page.click(".preview-row .btn");
      await page.selectOption(".reader select", stage);
      await page.keyboard.press("Escape");
      await page.waitForSelector(".reader", { state: "detached" });
      await settle(page);
      expect(await currentTab(page)).toEqual({ number, outside: 0 });
    }

    // The strip narrows when the window does, and the tab follows.
    await page.setViewportSize({ width: width - 100, height });
    await settle(page);
    expect(await currentTab(page)).toEqual({ number: "9", outside: 0 });
    await page.screenshot({ path: `${artifacts}tabs-${width}x${height}-${lang}.png` });
    await page.close();
  });

  it("shows the tab of the stage the address names, beside the chat", async () => {
    const page = await open({ query: "?stage=press" });
    await settle(page);
    expect(await currentTab(page)).toEqual({ number: "9", outside: 0 });
    await page.close();
  });
});

// ------------------------------------------------------------------ contrast

/** A shell whose log holds one event of the user's and one of an agent's, and that records whatever is taken. */
function shellWithEvents(): string {
  const [first] = laidOutSamples;
  const base = { workId: first!.id, schemaVersion: 1, at: "2026-12-14T10:00:00Z", payload: {} };
  const events = [
    { ...base, id: "0199f4c0-0000-7000-8000-0000000000e1", context: "layout", type: "split_taken", actor: { kind: "user" } },
    {
      ...base,
      id: "0199f4c0-0000-7000-8000-0000000000e2",
      context: "art",
      type: "art_made",
      actor: { kind: "ai", model: "stand-in" },
      causationId: "0199f4c0-0000-7000-8000-0000000000e1",
    },
  ];
  return fakeShellInitScript({
    quil_store_path: "/data/events.sqlite3",
    quil_events_load: events,
    quil_events_append: null,
    quil_art_available: false,
  });
}

/**
 * Every text of `selector` as painted: its colour over the backgrounds behind
 * it (each composited over the one below), both turned into sRGB by a canvas,
 * and the contrast ratio between them.
 */
const paintedContrast = (page: Page, selector: string) =>
  page.$$eval(selector, (elements) => {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    const paint = (colour: string) => {
      ctx.fillStyle = colour;
      ctx.fillRect(0, 0, 1, 1);
    };
    const pixel = () => [...ctx.getImageData(0, 0, 1, 1).data.slice(0, 3)] as [number, number, number];
    const luminance = ([r, g, b]: number[]) => {
      const lin = (c: number) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * lin(r!) + 0.7152 * lin(g!) + 0.0722 * lin(b!);
    };
    return elements.map((element) => {
      const chain: Element[] = [];
      for (let e: Element | null = element; e; e = e.parentElement) chain.unshift(e);
      ctx.clearRect(0, 0, 1, 1);
      paint("#fff");
      for (const e of chain) paint(getComputedStyle(e).backgroundColor);
      const back = pixel();
      paint(getComputedStyle(element).color);
      const fore = pixel();
      const [hi, lo] = [luminance(fore), luminance(back)].sort((a, b) => b - a);
      return { text: element.textContent, ratio: Math.round(((hi! + 0.05) / (lo! + 0.05)) * 100) / 100 };
    });
  });

describe("badges and chips", () => {
  it.each(["light", "dark"] as const)("reach 4.5:1 against their background in the %s theme", async (scheme) => {
    const page = await open({ lang: "en", scheme, init: shellWithEvents() });
    await page.waitForSelector(".ev .who.a");
    const failing: string[] = [];
    const measure = async (kinds: readonly string[]) => {
      for (const kind of kinds) {
        const measured = await paintedContrast(page, kind);
        if (measured.length === 0) failing.push(`${kind}: not on the page`);
        for (const { text, ratio } of measured) if (ratio < 4.5) failing.push(`${kind} "${text}": ${ratio}:1`);
      }
    };
    // A panel picked on the page puts its tag in the composer; the guide shows its starters.
    await page.locator(".pane.stages [data-panel]").first().click();
    await page.click(".qz-guide-launch");
    await page.waitForSelector(".qz-chip");
    await measure([".qz-chip", ".pill.go", ".pill:not(.go)", ".ctx .tag"]);
    await page.keyboard.press("Escape");
    // Taking a proposal marks its act done.
    await page.locator(".prop .pill.go").first().click();
    await page.waitForSelector(".pill.done");
    // The sample works pass the check, so the flag badges are put where the check would put them.
    await page.click(".tabs button:nth-child(5)");
    await page.waitForSelector(".pwrap");
    await page.evaluate(() => {
      const badge = (className: string) => Object.assign(document.createElement("span"), { className, textContent: "3" });
      document.querySelector(".pwrap")!.append(badge("flag"));
      document.querySelector(".tabs button:nth-child(5)")!.append(badge("tab-count flag"));
    });
    await page.screenshot({ path: `${artifacts}badges-en-${scheme}.png` });
    await measure([
      ".ev .who.h",
      ".ev .who.a",
      ".tab-count.flag",
      ".pwrap .flag",
      ".pill.done",
      ".langswitch button.on",
      ".langswitch button:not(.on)",
      ".page-band button.on",
      ".page-band button:not(.on)",
      ".split .muted",
      ".tabs button.on",
      ".tabs button:not(.on)",
    ]);
    expect(failing).toEqual([]);
    await page.close();
  });
});
