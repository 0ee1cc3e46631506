// End-to-end checks of the studio's frame in the real window under a display
// (Xvfb): the frame with the first sample work, the store line over the real
// events.sqlite3, the language kept across a restart, and screenshots of the
// frame in Japanese and English, light and dark.
//
//   node --experimental-websocket e2e/shell/frame.e2e.mjs <program> <artifacts folder>

import { join } from "node:path";
import assert from "node:assert/strict";

import { withInspectedRun } from "./inspector.mjs";
import {
  Driver,
  checkRunner,
  checksArgs,
  harnessEnv,
  programEnv,
  sqlite,
  storedLocally,
  themedTree,
  waitFor,
} from "./webdriver.mjs";

const PAGE = "quillmar://app/index.html";

const { program, artifacts } = checksArgs("frame.e2e.mjs");

const { check, finish } = checkRunner("frame");


/** What the frame shows, read in the page; null until the frame is mounted. */
const frameState = `
  const app = document.querySelector(".qz-app");
  if (!app) return null;
  const text = (selector) => document.querySelector(selector)?.textContent ?? null;
  return {
    sidebar: app.dataset.sidebar,
    works: [...document.querySelectorAll(".work-list .work")].map((b) => b.firstChild.textContent),
    open: text(".work.on")?.replace(text(".work.on .sub"), ""),
    title: document.querySelector(".work-header-title")?.firstChild?.textContent ?? null,
    path: text(".store-line code"),
    count: text(".store-line .count"),
    split: text(".split .muted"),
    lang: text(".langswitch .on"),
    read: [...document.querySelectorAll(".work-header-actions button")].map((b) => b.textContent).join("|"),
    dark: matchMedia("(prefers-color-scheme: dark)").matches,
    background: getComputedStyle(document.body).backgroundColor,
    error: text(".error-line"),
  };`;

const screenshot = (session, name) => session.screenshot(join(artifacts, name));

for (const scheme of ["light", "dark"]) {
  const tree = themedTree(`frame-${scheme}`, scheme);
  const driver = await Driver.start(programEnv(tree, harnessEnv));
  try {
    const session = await driver.newSession(program);
    const state = () => session.execute(frameState);
    const database = join(tree.dataDir, "events.sqlite3");

    await check(`${scheme}: the frame appears with the first sample work and the real store path`, async () => {
      const shown = await waitFor(async () => {
        const s = await state();
        return s?.path?.endsWith("events.sqlite3") ? s : null;
      });
      assert.ok(shown, "the frame or the store path never appeared");
      assert.equal(shown.sidebar, "open");
      assert.equal(shown.open, shown.works[0]);
      assert.equal(shown.title, shown.works[0]);
      assert.equal(shown.path, database);
      assert.equal(shown.count, "イベント 0 件");
      assert.equal(shown.split, "記録なし");
      assert.equal(shown.error, null);
      assert.equal(shown.dark, scheme === "dark");
      assert.equal(shown.background, scheme === "dark" ? "oklch(0.14 0.02 290)" : "oklch(0.965 0.012 300)");
    });

    await check(`${scheme}: a decision taken in the chat lands in events.sqlite3 and in the store line`, async () => {
      await session.execute(`document.querySelector(".prop .acts .pill.go").click();`);
      const shown = await waitFor(async () => {
        const s = await state();
        return s?.count === "イベント 1 件" ? s : null;
      });
      assert.ok(shown, "the event count never moved");
      assert.equal(shown.split, "人 100%（1件）");
      assert.equal(sqlite(database, "SELECT count(*) || ' ' || actor_kind FROM events"), "1 user");
    });

    await check(`${scheme}: screenshots of the frame in Japanese and English`, async () => {
      await screenshot(session, `frame-window-ja-${scheme}.png`);
      await session.execute(`[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === "en").click();`);
      const shown = await waitFor(async () => {
        const s = await state();
        return s?.lang === "English" ? s : null;
      });
      assert.ok(shown, "the language never switched");
      assert.equal(shown.count, "Record: 1");
      assert.match(shown.read, /Read/);
      await screenshot(session, `frame-window-en-${scheme}.png`);
    });

    await session.close();
  } finally {
    driver.stop();
  }
}

// Automation sessions keep the page's storage in memory, so the language is
// checked through two ordinary runs of one profile, reached by the inspector.
await check("the language chosen in the frame survives a restart", async () => {
  const tree = themedTree("frame-restart", "light");
  const run = (body) =>
    withInspectedRun({ binary: program, env: programEnv(tree), url: PAGE }, async ({ page }) => {
      const shown = async () => page.evaluate(`(() => { ${frameState} })()`);
      assert.ok(await waitFor(async () => (await shown())?.path ?? null), "the frame never showed its path");
      return body(page, shown);
    });
  const before = await run(async (page, shown) => {
    await page.evaluate(
      `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === "en").click(); 0`,
    );
    const s = await waitFor(async () => ((await shown())?.lang === "English" ? shown() : null));
    // The program is ended next: only what its storage has written survives.
    assert.ok(await waitFor(() => storedLocally(tree.root, "quil.lang") === "en"), "never written to disk");
    return s;
  });
  assert.equal(before?.lang, "English");
  const after = await run(async (_, shown) => shown());
  assert.equal(after.lang, "English");
  assert.match(after.read, /Export\|Read/);
  assert.equal(after.count, "Record: 0");
});

finish();
