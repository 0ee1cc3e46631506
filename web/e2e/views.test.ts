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
    {
      ...base,
      id: "0199f4c0-0000-7000-8000-0000000000e1",
      context: "layout",
      type: "split_taken",
      actor: { kind: "user" },
    },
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
      const badge = (className: string) =>
        Object.assign(document.createElement("span"), { className, textContent: "3" });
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

describe("rows under the pointer", () => {
  it.each(["light", "dark"] as const)("keep their quieter text at 4.5:1 on the hover fill (%s)", async (scheme) => {
    const page = await open({ lang: "en", scheme });
    const failing: string[] = [];
    const measureHovered = async (row: string, texts: string) => {
      await page.hover(row);
      for (const { text, ratio } of await paintedContrast(page, texts)) {
        if (ratio < 4.5) failing.push(`${texts} "${text}": ${ratio}:1`);
      }
    };
    await measureHovered(".work:not(.on)", ".work:not(.on) .sub");
    await page.click(".preview-row .btn");
    await page.click(".reader .rbar .btn");
    await measureHovered(".toc button >> nth=1", ".toc button:nth-of-type(2) .muted");
    expect(failing).toEqual([]);
    await page.close();
  });
});

describe("disabled buttons", () => {
  it.each(["light", "dark"] as const)("look disabled, and stay readable, in every kind (%s)", async (scheme) => {
    const page = await open({ lang: "en", scheme, query: "?stage=rough" });
    // Without the agent the art cards' ask buttons are disabled.
    await page.waitForSelector(".art-card .pill.go:disabled");
    const kinds = ["pill go", "pill", "btn", "qz-button qz-primary", "qz-button", "submit"];
    await page.evaluate((all) => {
      const box = document.querySelector(".composer-bar")!;
      for (const kind of all) {
        for (const disabled of [false, true]) {
          const button = document.createElement("button");
          button.type = kind === "submit" ? "submit" : "button";
          button.className = kind === "submit" ? "probe" : `probe ${kind}`;
          button.dataset.kind = kind;
          button.disabled = disabled;
          button.textContent = kind;
          box.append(button);
        }
      }
    }, kinds);
    const looks = await page.$$eval(".probe", (all) =>
      all.map((b) => {
        const style = getComputedStyle(b);
        return {
          kind: (b as HTMLElement).dataset.kind!,
          disabled: (b as HTMLButtonElement).disabled,
          look: `${style.color} on ${style.backgroundColor}, ${style.fontWeight}`,
        };
      }),
    );
    const alike = kinds.filter((kind) => {
      const [on, off] = looks.filter((l) => l.kind === kind);
      return on!.look === off!.look;
    });
    expect(alike).toEqual([]);
    const unreadable = [
      ...(await paintedContrast(page, ".probe:disabled")),
      ...(await paintedContrast(page, ".art-card .pill.go:disabled")),
    ].filter((m) => m.ratio < 4.5);
    expect(unreadable).toEqual([]);
    await page
      .locator(".art-card")
      .first()
      .screenshot({ path: `${artifacts}disabled-art-card-${scheme}.png` });
    await page.locator(".composer").screenshot({ path: `${artifacts}disabled-kinds-${scheme}.png` });
    await page.close();
  });
});

describe("the language buttons", () => {
  it.each(["light", "dark"] as const)(
    "show their whole focus ring when reached by the keyboard (%s)",
    async (scheme) => {
      const page = await open({ scheme });
      const rings: unknown[] = [];
      for (const name of ["日本語", "English"]) {
        for (let i = 0; i < 60; i++) {
          await page.keyboard.press("Tab");
          if (await page.evaluate((n) => document.activeElement?.textContent === n, name)) break;
        }
        rings.push(
          await page.evaluate(() => {
            const button = document.activeElement as HTMLElement;
            const style = getComputedStyle(button);
            const reach = Number.parseFloat(style.outlineOffset) + Number.parseFloat(style.outlineWidth);
            const box = button.getBoundingClientRect();
            // Every ancestor that clips must leave room for the whole ring.
            const clippedBy: string[] = [];
            for (let e = button.parentElement; e; e = e.parentElement) {
              const s = getComputedStyle(e);
              if (s.overflowX === "visible" && s.overflowY === "visible") continue;
              const r = e.getBoundingClientRect();
              if (
                box.left - reach < r.left ||
                box.right + reach > r.right ||
                box.top - reach < r.top ||
                box.bottom + reach > r.bottom
              ) {
                clippedBy.push(e.className);
              }
            }
            return {
              name: button.textContent,
              visible: button.matches(":focus-visible") && style.outlineStyle !== "none" && reach > 0,
              clippedBy,
            };
          }),
        );
        await page
          .locator(".work-header-actions")
          .screenshot({ path: `${artifacts}langswitch-focus-${name}-${scheme}.png` });
      }
      expect(rings).toEqual([
        { name: "日本語", visible: true, clippedBy: [] },
        { name: "English", visible: true, clippedBy: [] },
      ]);
      await page.close();
    },
  );
});

describe("the composer", () => {
  /** The field's height, and the height its text or placeholder needs when laid out at its width. */
  const field = (page: Page) =>
    page.$eval(".composer textarea", (area) => {
      const style = getComputedStyle(area as HTMLTextAreaElement);
      const probe = document.createElement("div");
      Object.assign(probe.style, {
        position: "absolute",
        width: `${area.clientWidth}px`,
        font: style.font,
        lineHeight: style.lineHeight,
        padding: style.padding,
        whiteSpace: "pre-wrap",
        overflowWrap: "break-word",
        boxSizing: "border-box",
      });
      const value = (area as HTMLTextAreaElement).value;
      probe.textContent = `${value || (area as HTMLTextAreaElement).placeholder}\u200b`;
      document.body.append(probe);
      const needs = probe.getBoundingClientRect().height;
      probe.remove();
      return { height: area.getBoundingClientRect().height, needs };
    });

  it.each([
    ["900×600, en", 900, 600, "en"],
    ["1400×900, ja", 1400, 900, "ja"],
  ] as const)(
    "grows with its text up to 240 px and shows its whole placeholder (%s)",
    async (_, width, height, lang) => {
      const page = await open({ width, height, lang });
      const empty = await field(page);
      expect(empty.height).toBeGreaterThanOrEqual(empty.needs - 0.5);
      await page.locator(".composer").screenshot({ path: `${artifacts}composer-placeholder-${lang}-${width}.png` });

      await page.fill(".composer textarea", "one\ntwo\nthree\nfour\nfive");
      const five = await field(page);
      expect(five.height).toBeGreaterThan(empty.height);
      expect(Math.abs(five.height - five.needs)).toBeLessThanOrEqual(1);
      await page.locator(".composer").screenshot({ path: `${artifacts}composer-five-lines-${lang}-${width}.png` });

      await page.fill(".composer textarea", Array.from({ length: 30 }, (_, i) => `line ${i}`).join("\n"));
      expect((await field(page)).height).toBe(240);

      await page.fill(".composer textarea", "");
      expect(await field(page)).toEqual(empty);
      await page.close();
    },
  );

  it("fits its text again when the text font arrives after it was laid out", async () => {
    // A run of one letter wraps letter by letter, so it takes another number of
    // lines in the text face than in the fallback when the letter's widths differ:
    // find such a run where the fonts are at hand.
    const measured = await open({ width: 900, height: 600, lang: "en" });
    const run = await measured.$eval(".composer textarea", (area) => {
      const style = getComputedStyle(area);
      const width = area.clientWidth - Number.parseFloat(style.paddingLeft) - Number.parseFloat(style.paddingRight);
      const ctx = document.createElement("canvas").getContext("2d")!;
      const perLine = (family: string) => {
        ctx.font = `${style.fontSize} ${family}`;
        return Math.floor(width / ctx.measureText("m").width);
      };
      const [face, fallback] = [perLine(style.fontFamily), perLine(style.fontFamily.replace(/^[^,]*,/, ""))];
      // Two lines at least either way, as the field is never shorter.
      for (let letters = 2 * Math.max(face, fallback) + 1; letters < 8 * Math.min(face, fallback); letters++) {
        if (Math.ceil(letters / face) !== Math.ceil(letters / fallback)) return "m".repeat(letters);
      }
      return "";
    });
    await measured.close();
    expect(run).not.toBe("");

    const page = await harness().newPage();
    await page.setViewportSize({ width: 900, height: 600 });
    await page.addInitScript(() => localStorage.setItem("quil.lang", "en"));
    // Hold the Latin face until the composer has sized itself with the fallback font.
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    await page.route(/geist-latin-wght/, async (route) => {
      await held;
      await route.continue();
    });
    // The page's load waits for the fonts; the composer is there long before.
    await page.goto(harness().baseUrl, { waitUntil: "commit" });
    await page.waitForSelector(".composer textarea");
    await page.fill(".composer textarea", run);
    await settle(page);
    const before = await field(page);
    expect(Math.abs(before.height - before.needs)).toBeLessThanOrEqual(1);
    release();
    await page.waitForFunction(() => document.fonts.check("14px 'Geist Variable'"));
    await page.evaluate(() => document.fonts.ready);
    await settle(page);
    const after = await field(page);
    expect(after.needs).not.toBeCloseTo(before.needs, 0);
    expect(Math.abs(after.height - after.needs)).toBeLessThanOrEqual(1);
    await page.close();
  });
});

/** Elements whose text runs past their box where it is hidden without an ellipsis. */
const silentlyClipped = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>("#root *")]
      .filter((e) => {
        const style = getComputedStyle(e);
        const hides = /hidden|clip/.test(style.overflowX);
        return hides && style.textOverflow !== "ellipsis" && e.scrollWidth > e.clientWidth + 1 && e.innerText.trim();
      })
      .map((e) => `${e.className}: ${e.innerText.slice(0, 40)}`),
  );

describe("labels", () => {
  it.each([
    ["en", 1400, 900],
    ["ja", 1400, 900],
    ["en", 900, 600],
  ] as const)("are never cut without an ellipsis, in any stage (%s, %i×%i)", async (lang, width, height) => {
    const page = await open({ lang, width, height, init: shellWithEvents() });
    await page.waitForSelector(".ev .who.a");
    const clipped: string[] = [];
    for (let stage = 0; stage < 9; stage++) {
      await page.locator(".tabs button").nth(stage).click();
      await settle(page);
      for (const label of await silentlyClipped(page)) clipped.push(`stage ${stage + 1}: ${label}`);
    }
    expect(clipped).toEqual([]);
    const badges = await page.$$eval(".ev .who", (all) => all.map((b) => b.scrollWidth <= b.clientWidth));
    expect(badges).toEqual([true, true]);
    for (const [i, who] of ["ai", "human"].entries()) {
      await page
        .locator(".ev")
        .nth(i)
        .screenshot({ path: `${artifacts}event-row-${who}-${lang}-${width}.png` });
    }
    await page.close();
  });
});

describe("the reader's paging buttons", () => {
  it.each([
    ["en", true],
    ["en", false],
    ["ja", true],
  ] as const)("stay in place from spread to spread (%s, facing pages: %s)", async (lang, twoPage) => {
    const page = await open({ lang });
    await page.click(".preview-row .btn");
    await page.waitForSelector(".reader .rfoot");
    await page
      .locator(".reader .grp")
      .first()
      .locator("button")
      .nth(twoPage ? 0 : 1)
      .click();
    const buttons = () =>
      page.$$eval(".rfoot > button", (all) => all.map((b) => Math.round(b.getBoundingClientRect().x)));
    const spreads = twoPage ? 3 : 4;
    const seen: number[][] = [];
    // The footer pages forward with one button whichever way the work is bound; try both.
    for (const which of [0, 1]) {
      for (let i = 0; i < spreads; i++) {
        seen.push(await buttons());
        await page.locator(".rfoot > button").nth(which).click();
      }
    }
    const labels = await page.$$eval(".rfoot .label:not(.sizer)", (all) => all.map((l) => l.textContent));
    expect(new Set(seen.map((x) => x.join())).size, `${JSON.stringify(seen)} ${labels.join(" | ")}`).toBe(1);
    await page.screenshot({ path: `${artifacts}reader-${lang}-${twoPage ? "spread" : "single"}.png` });
    await page.close();
  });
});
