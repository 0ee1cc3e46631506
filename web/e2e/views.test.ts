// What a user sees stay in place and stay readable, in Chromium against the
// built page: the current stage's tab, the reader's paging buttons, the
// composer's height, the contrast of badges and chips, disabled buttons and
// the language switch's focus ring. Screenshots go to artifacts/.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { artifactsFolder, sharedHarness } from "./browser";

const artifacts = artifactsFolder();
const harness = sharedHarness();

interface OpenOptions {
  readonly width?: number;
  readonly height?: number;
  readonly lang?: "ja" | "en";
  readonly scheme?: "light" | "dark";
  readonly query?: string;
}

async function open(options: OpenOptions = {}): Promise<Page> {
  const page = await harness().newPage();
  await page.setViewportSize({ width: options.width ?? 1400, height: options.height ?? 900 });
  await page.emulateMedia({ colorScheme: options.scheme ?? "light" });
  await page.addInitScript((l) => localStorage.setItem("quil.lang", l), options.lang ?? "ja");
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
