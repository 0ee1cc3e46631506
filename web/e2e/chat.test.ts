// The chat pane and the guide chat in Chromium against the built page: text
// from every outside source stays text, input-method composition never sends,
// and what a user sees, with screenshots in artifacts/.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { laidOutSamples } from "../core/samples";
import { fakeShellPageScript } from "../core/testing/fakeShell";
import { afterEarlierImages, artifactsFolder, sharedHarness } from "./browser";

const artifacts = artifactsFolder();
const harness = sharedHarness();

async function open(options: { scheme?: "light" | "dark"; lang?: "ja" | "en"; init?: string } = {}) {
  const page = await harness().newPage();
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.emulateMedia({ colorScheme: options.scheme ?? "light" });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.addInitScript(`localStorage.setItem("quil.lang", ${JSON.stringify(options.lang ?? "ja")});`);
  if (options.init) await page.addInitScript(options.init);
  await page.goto(harness().baseUrl);
  await page.waitForSelector(".composer textarea");
  return { page, errors };
}

const userLines = (page: Page) => page.$$eval(".messages > .msg.user", (els) => els.map((e) => e.textContent));

async function say(page: Page, line: string) {
  await page.fill(".composer textarea", line);
  await page.press(".composer textarea", "Enter");
}

// ------------------------------------------------------------------ hostile text

const tag = (name: string) => `<img src=x onerror="window.__pwned='${name}'">`;
const hostile = {
  typed: `${tag("typed")} **<script>window.__pwned='typed-script'</script>**`,
  question: `このコマは弱い？ ${tag("question")} <iframe src="javascript:window.top.__pwned='question-iframe'"></iframe>`,
  storePath: `/data/${tag("path")}/events.sqlite3`,
  appendError: `disk ${tag("append")} | <script>window.__pwned='append-script'</script> |`,
  loadError: `${tag("load")}[x](javascript:window.__pwned='load-link')`,
  model: `${tag("model")}`,
  said: `\`${tag("said")}\` | <script>window.__pwned='said-script'</script> |`,
};

/**
 * A desktop shell of the page's own, injected before its scripts: it answers
 * the commands with the hostile texts above and fails appends while
 * window.__failAppends is set.
 */
function hostileShell(): string {
  const [first, second] = laidOutSamples;
  const event = {
    id: "0199f4c0-0000-7000-8000-0000000000e1",
    workId: first!.id,
    context: "art",
    type: "art_refused",
    schemaVersion: 1,
    at: "2026-01-01T00:00:00.000Z",
    actor: { kind: "ai", model: hostile.model },
    payload: { pageNo: 1, label: "p1-1", rough: true, kind: "refused", said: hostile.said, mark: hostile.typed },
  };
  return `
    window.__failAppends = true;
    ${fakeShellPageScript(`(m) => {
      const h = ${JSON.stringify(hostile)};
      const answer = (() => {
        switch (m.command) {
          case "quil_store_path": return { ok: h.storePath };
          case "quil_events_load":
            return m.args.workId === ${JSON.stringify(second!.id)}
              ? { err: h.loadError }
              : { ok: [${JSON.stringify(event)}] };
          case "quil_events_append":
            return window.__failAppends ? { err: { kind: "failed", message: h.appendError } } : { ok: null };
          case "quil_art_available": return { ok: true };
          case "quil_art_generate": return { ok: { ok: "false", kind: "refused", said: h.said, limit_percent: null } };
          case "quil_art_read": return { ok: null };
          case "plugin:app|version": return { ok: "0.1.2" };
          default: return { ok: null };
        }
      })();
      return answer;
    }`)}`;
}

/** Everything the page built from outside text: elements that should not exist, and any script that ran. */
const damage = (page: Page) =>
  page.evaluate(() => ({
    pwned: (window as unknown as { __pwned?: string }).__pwned ?? null,
    elements: [
      ...document.querySelectorAll("#root img[src='x'], #root script, #root iframe, #root object, #root embed"),
    ].map((e) => e.outerHTML),
    scriptLinks: [...document.querySelectorAll("#root a")]
      .map((a) => a.getAttribute("href") ?? "")
      .filter((href) => !/^(https?:|mailto:|#)/.test(href)),
  }));

describe("outside text on the page", () => {
  it("keeps every source as text: typed lines, guide questions, store path, store errors, logged events, the agent's words", async () => {
    const { page, errors } = await open({ init: hostileShell() });
    await page.waitForFunction(() =>
      document.querySelector(".store-line code")?.textContent?.includes("events.sqlite3"),
    );
    expect(await page.textContent(".store-line code")).toBe(hostile.storePath);

    // The user's own line, and a line taking the share route over the loaded events.
    await say(page, hostile.typed);
    await say(page, "分担は？");
    // The line's own ** marks bold; everything else in it is text.
    expect(await userLines(page)).toContain(hostile.typed.replaceAll("**", ""));

    // A guide question handed over into the studio chat.
    await page.getByRole("button", { name: "案内役のチャット" }).click();
    await page.getByRole("textbox", { name: "案内役に聞く" }).fill(hostile.question);
    await page.press(".qz-guide-chat-input textarea", "Enter");
    expect(await page.textContent(".qz-msg.qz-user")).toBe(hostile.question);
    await page.getByRole("button", { name: "左のチャットへ引き渡す →" }).click();
    await page.waitForFunction(
      (q) => [...document.querySelectorAll(".msg.user")].some((m) => m.textContent === q),
      hostile.question,
    );

    // A store error from recording a decision, and one from loading another work.
    await page.getByRole("button", { name: "この割りで進める" }).click();
    await page.waitForSelector(".error-line");
    expect(await page.textContent(".error-line")).toContain(hostile.appendError);
    await page.click(".work:not(.on)");
    await page.waitForFunction(
      (why) => document.querySelector(".error-line")?.textContent?.includes(why),
      hostile.loadError,
    );

    // The agent's own words, posted into the chat when a run brings no image.
    await say(page, "ラフ");
    await page.locator(".art-card .acts .pill.go").first().click();
    await page.waitForFunction(() =>
      document.querySelector(".messages")?.textContent?.includes("<script>window.__pwned='said-script'</script>"),
    );

    await afterEarlierImages(page);
    expect(await damage(page)).toEqual({ pwned: null, elements: [], scriptLinks: [] });
    expect(errors).toEqual([]);
    await page.screenshot({ path: `${artifacts}chat-browser-hostile-text.png` });
    await page.close();
  });
});

// ------------------------------------------------------------------ input methods

/** From now on, whether each keydown of `key` arrived during a composition. */
async function recordKeys(page: Page, key: string) {
  await page.evaluate((k) => {
    const w = window as unknown as { __keys?: boolean[] };
    if (!w.__keys) {
      window.addEventListener("keydown", (e) => e.key === k && w.__keys!.push(e.isComposing), { capture: true });
    }
    w.__keys = [];
  }, key);
}

const recordedKeys = (page: Page) => page.evaluate(() => (window as unknown as { __keys: boolean[] }).__keys);

/** Types `reading` as an open composition, presses Enter, then commits `text` and presses Enter again. */
async function composeAndSend(page: Page, field: string, reading: string, text: string) {
  await recordKeys(page, "Enter");
  const cdp = await page.context().newCDPSession(page);
  await page.click(field);
  await cdp.send("Input.imeSetComposition", {
    text: reading,
    selectionStart: reading.length,
    selectionEnd: reading.length,
  });
  await page.keyboard.press("Enter");
  const during = await page.$eval(field, (el) => (el as HTMLTextAreaElement).value);
  await cdp.send("Input.insertText", { text });
  await page.keyboard.press("Enter");
  await cdp.detach();
  // The first Enter really arrived while composing, the second after the commit.
  expect(await recordedKeys(page)).toEqual([true, false]);
  return during;
}

describe("input-method composition", () => {
  it("sends nothing on Enter mid-composition and once after the commit, in the composer and the guide input", async () => {
    const { page } = await open();
    const before = (await userLines(page)).length;
    await composeAndSend(page, ".composer textarea", "けんさ", "検査");
    const lines = await userLines(page);
    expect(lines.slice(before)).toEqual(["検査"]);

    await page.getByRole("button", { name: "案内役のチャット" }).click();
    await composeAndSend(page, ".qz-guide-chat-input textarea", "きろく", "記録は？");
    expect(await page.$$eval(".qz-msg.qz-user", (els) => els.map((e) => e.textContent))).toEqual(["記録は？"]);
    await page.close();
  });

  it("keeps the guide open when Escape cancels a conversion", async () => {
    const { page } = await open();
    await page.getByRole("button", { name: "案内役のチャット" }).click();
    await recordKeys(page, "Escape");
    const cdp = await page.context().newCDPSession(page);
    await page.click(".qz-guide-chat-input textarea");
    await cdp.send("Input.imeSetComposition", { text: "あ", selectionStart: 1, selectionEnd: 1 });
    await page.keyboard.press("Escape");
    expect(await page.isVisible(".qz-guide-chat")).toBe(true);
    await cdp.send("Input.insertText", { text: "あ" });
    await page.keyboard.press("Escape");
    expect(await recordedKeys(page)).toEqual([true, false]);
    expect(await page.isVisible(".qz-guide-chat")).toBe(false);
    await cdp.detach();
    await page.close();
  });
});

// ------------------------------------------------------------------ what a user sees

describe("the chat as a user sees it", () => {
  it.each([
    ["ja", "light"],
    ["en", "dark"],
  ] as const)("shows the opening proposal, a taken proposal and the check's gauges (%s, %s)", async (lang, scheme) => {
    const { page, errors } = await open({ lang, scheme });
    await page.screenshot({ path: `${artifacts}chat-browser-opening-${lang}-${scheme}.png` });
    await page.locator(".prop .acts .pill.go").first().click();
    await page.waitForSelector(".pill.done");
    await say(page, lang === "ja" ? "検査して" : "check it");
    await page.waitForSelector(".range");
    expect(await page.locator(".msg.assistant").last().locator(".range").count()).toBe(7);
    await page.screenshot({ path: `${artifacts}chat-browser-gauges-${lang}-${scheme}.png` });
    expect(errors).toEqual([]);
    await page.close();
  });

  it.each([
    ["ja", "light", "このコマは弱い？"],
    ["en", "dark", "Is this panel weak?"],
  ] as const)(
    "shows the guide window with its menu, a reply and a hand-over button (%s, %s)",
    async (lang, scheme, question) => {
      const { page } = await open({ lang, scheme });
      await page.click(".qz-guide-launch");
      await page.screenshot({ path: `${artifacts}guide-browser-starters-${lang}-${scheme}.png` });
      await page.click(".qz-chip");
      await page.fill(".qz-guide-chat-input textarea", question);
      await page.press(".qz-guide-chat-input textarea", "Enter");
      await page.waitForSelector(".qz-app-link");
      await page.screenshot({ path: `${artifacts}guide-browser-reply-${lang}-${scheme}.png` });
      await page.click(".qz-guide-switcher");
      await page.waitForSelector(".qz-guide-menu");
      await page.screenshot({ path: `${artifacts}guide-browser-menu-${lang}-${scheme}.png` });
      await page.keyboard.press("Escape");
      await page.click(".qz-app-link");
      expect(await page.isVisible(".qz-guide-chat")).toBe(false);
      expect((await userLines(page)).at(-1)).toBe(question);
      await page.close();
    },
  );
});
