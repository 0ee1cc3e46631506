// The frame in Chromium against the built page: what a user of the browser
// runtime sees, with screenshots in artifacts/.
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startersIn } from "../core/guide";
import { fakeShellInitScript, fakeShellPageScript } from "../core/testing/fakeShell";
import { startHarness, type PageHarness } from "./browser";

const artifacts = fileURLToPath(new URL("../../artifacts/", import.meta.url));
let harness: PageHarness;

beforeAll(async () => {
  mkdirSync(artifacts, { recursive: true });
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

async function open(
  options: { scheme?: "light" | "dark"; query?: string } = {},
): Promise<{ page: Page; errors: string[] }> {
  const page = await harness.newPage();
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.emulateMedia({ colorScheme: options.scheme ?? "light" });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`${harness.baseUrl}${options.query ?? ""}`);
  await page.waitForSelector(".qz-app");
  return { page, errors };
}

/** What the shell answers when it knows of a newer release. */
const shellWithRelease = {
  quil_store_path: "/data/app.quillmar.desktop/events.sqlite3",
  quil_events_load: [],
  quil_art_available: false,
  "plugin:app|version": "0.1.2",
  "plugin:updater|check": { rid: 1, currentVersion: "0.1.2", version: "0.1.3", date: null, body: null, rawJson: {} },
};

const columns = (page: Page) => page.$eval(".qz-app", (el) => (el as HTMLElement).style.gridTemplateColumns);

describe("the frame in a browser", () => {
  it("opens on the first sample work with the in-memory warning, in Japanese and English, light and dark", async () => {
    for (const [lang, scheme] of [
      ["ja", "light"],
      ["en", "dark"],
    ] as const) {
      const { page, errors } = await open({ scheme });
      await page.evaluate((l) => localStorage.setItem("quil.lang", l), lang);
      await page.reload();
      await page.waitForSelector(".qz-app");
      const warning = await page.textContent(".store-line.browser");
      expect(warning).toBe(
        lang === "ja"
          ? "⚠ ブラウザで開いています。記録はこのタブの中だけで、閉じると消えます"
          : "⚠ Running in a browser: the record lives in this tab only and is lost on close",
      );
      expect(await page.textContent(".work.on")).toMatch(/^代打/);
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      expect(background).toBe(scheme === "light" ? "oklch(0.965 0.012 300)" : "oklch(0.14 0.02 290)");
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: `${artifacts}frame-browser-${lang}-${scheme}.png` });
      expect(errors).toEqual([]);
      await page.close();
    }
  });

  it.each([
    ["check", "check"],
    ["Check", "layout"],
    ["draft", "layout"],
  ])("opens on the stage the address names exactly (?stage=%s → %s)", async (param, stage) => {
    // The guide's starter questions follow the stage the studio is on.
    const { page } = await open({ query: `?stage=${param}` });
    await page.evaluate(() => localStorage.setItem("quil.lang", "en"));
    await page.reload();
    await page.click(".qz-guide-launch");
    await page.waitForSelector(".qz-guide-starters .qz-chip");
    const chips = await page.$$eval(".qz-guide-starters .qz-chip", (all) => all.map((b) => b.textContent));
    expect(chips).toEqual(startersIn(stage, "en"));
    await page.close();
  });

  it("switches works and language, and keeps the language across a reload", async () => {
    const { page } = await open();
    await page.evaluate(() => localStorage.setItem("quil.lang", "ja"));
    await page.reload();
    await page.click(".work:not(.on)");
    expect(await page.textContent(".work.on")).toMatch(/^持ち手/);
    expect(await page.textContent(".work-header-title")).toMatch(/^持ち手/);
    await page.click(".langswitch button:has-text('English')");
    expect(await page.textContent(".work-header-actions")).toContain("Read");
    await page.reload();
    await page.waitForSelector(".qz-app");
    expect(await page.textContent(".langswitch .on")).toBe("English");
    expect(await page.getAttribute(".qz-icon-btn", "title")).toBe("Collapse sidebar (Ctrl+B)");
    await page.close();
  });

  it("collapses the sidebar by its button and by Ctrl+B, also from a text field", async () => {
    const { page } = await open();
    await page.click(".qz-side-head .qz-icon-btn");
    expect(await page.getAttribute(".qz-app", "data-sidebar")).toBe("collapsed");
    expect(await columns(page)).toBe("1fr");
    await page.keyboard.press("Control+b");
    expect(await page.getAttribute(".qz-app", "data-sidebar")).toBe("open");
    await page.focus("textarea");
    await page.keyboard.press("Control+b");
    expect(await page.getAttribute(".qz-app", "data-sidebar")).toBe("collapsed");
    await page.click(".work-header .qz-icon-btn");
    expect(await page.getAttribute(".qz-app", "data-sidebar")).toBe("open");
    await page.close();
  });

  it("resizes the sidebar by dragging its edge, within 200..420", async () => {
    const { page } = await open();
    const edge = (await page.$(".qz-resizer"))!;
    const box = (await edge.boundingBox())!;
    const y = box.y + box.height / 2;
    const dragTo = async (from: number, to: number) => {
      await page.mouse.move(from, y);
      await page.mouse.down();
      await page.mouse.move(to, y, { steps: 4 });
      await page.mouse.up();
    };
    await dragTo(box.x + box.width / 2, 300);
    expect(await columns(page)).toBe("300px 1fr");
    expect(await page.$eval(".qz-sidebar", (el) => el.getBoundingClientRect().width)).toBe(300);
    await dragTo(300, 1000);
    expect(await columns(page)).toBe("420px 1fr");
    await dragTo(420, 50);
    expect(await columns(page)).toBe("200px 1fr");
    await page.dblclick(".qz-resizer");
    expect(await columns(page)).toBe("232px 1fr");
    await page.close();
  });

  it("keeps the frame inside the window while the update banner shows", async () => {
    // The shell's own bridge script over a stand-in for its message handler.
    const page = await harness.newPage();
    await page.setViewportSize({ width: 1320, height: 860 });
    await page.addInitScript(fakeShellInitScript(shellWithRelease));
    await page.goto(harness.baseUrl);
    await page.waitForSelector(".qz-update-banner");
    expect(await page.textContent(".qz-update-banner")).toContain("0.1.3");
    expect(await page.textContent(".store-line code")).toBe("/data/app.quillmar.desktop/events.sqlite3");
    const frame = await page.$eval(".qz-app", (el) => el.getBoundingClientRect().toJSON() as DOMRect);
    const banner = await page.$eval(".qz-update-banner", (el) => el.getBoundingClientRect().toJSON() as DOMRect);
    expect(frame.top).toBeGreaterThanOrEqual(banner.bottom);
    expect(frame.bottom).toBeLessThanOrEqual(860);
    await page.screenshot({ path: `${artifacts}frame-browser-update-banner.png` });
    await page.close();
  });

  it("shows an install that failed in the banner and offers it again", async () => {
    // The shell's updater refuses the download, as it does past its deadline.
    const page = await harness.newPage();
    await page.setViewportSize({ width: 1320, height: 860 });
    await page.addInitScript(
      fakeShellPageScript(`(m) => {
        const answers = ${JSON.stringify(shellWithRelease)};
        if (m.command === "plugin:updater|download_and_install") {
          return { err: "更新のダウンロードが 30 分以内に終わりませんでした" };
        }
        return m.command in answers ? { ok: answers[m.command] } : { err: "not in this test" };
      }`),
    );
    await page.addInitScript(() => localStorage.setItem("quil.lang", "ja"));
    await page.goto(harness.baseUrl);
    await page.click(".qz-update-banner button");
    await page.waitForSelector(".qz-update-error");
    expect(await page.textContent(".qz-update-error")).toBe(
      "更新に失敗しました: 更新のダウンロードが 30 分以内に終わりませんでした",
    );
    expect(await page.$eval(".qz-update-banner button", (b) => (b as HTMLButtonElement).disabled)).toBe(false);
    await page.screenshot({ path: `${artifacts}frame-browser-update-failed.png` });
    await page.close();
  });
});
