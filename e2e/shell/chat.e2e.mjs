// The chat pane and the guide chat in the real window (WebKitGTK under Xvfb),
// driven through WebKitWebDriver with real X keys: the guide opened, a
// starter asked, a question handed over into the studio chat, a line typed,
// a proposal taken, a flag allowed with a reason; every decision checked in
// events.sqlite3 with its actor.
// Screenshots go to the artifacts folder.
//
//   node --experimental-websocket e2e/shell/chat.e2e.mjs <program> <artifacts folder>

import { writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import {
  Driver,
  checkRunner,
  checksArgs,
  harnessEnv,
  programEnv,
  sqlite,
  tempTree,
  waitFor,
} from "./webdriver.mjs";
import { pageOrigin as findPageOrigin, realInput, windowOrigin } from "./xinput.mjs";

const { program, artifacts } = checksArgs("chat.e2e.mjs");

const { check, finish } = checkRunner("chat");

const { xinput, remove: removeInputTool } = realInput();
const ENTER = "ff0d";

/** Events of the store as "type actor_kind actor_model" lines, oldest first. */
const storedEvents = (database) =>
  sqlite(database, "SELECT type || ' ' || actor_kind || ' ' || ifnull(actor_model, '-') FROM events ORDER BY rowid")
    .split("\n")
    .filter(Boolean);

const tree = tempTree("chat");
const database = join(tree.dataDir, "events.sqlite3");
const driver = await Driver.start(programEnv(tree, harnessEnv));
try {
  const session = await driver.newSession(program);
  const run = (body, args = []) => session.executeAsync(body, args);
  const click = (selector) =>
    session.execute(
      `const el = document.querySelector(arguments[0]);
       if (!el) throw new Error("nothing at " + arguments[0]); el.click();`,
      [selector],
    );
  /** Puts `text` into the field as typed text would arrive, and gives it the focus. */
  const fill = (selector, text) =>
    session.execute(
      `const field = document.querySelector(arguments[0]);
       const proto = Object.getPrototypeOf(field);
       Object.getOwnPropertyDescriptor(proto, "value").set.call(field, arguments[1]);
       field.dispatchEvent(new Event("input", { bubbles: true }));
       field.focus();`,
      [selector, text],
    );
  /** A real Enter key; without a window manager the keyboard follows the pointer, so it rests on the window. */
  const pressEnter = () => {
    const origin = windowOrigin();
    xinput("move", origin.x + 5, origin.y + 5, "key", ENTER);
  };
  const pageOrigin = () => findPageOrigin(session, xinput);
  const userLines = () =>
    session.execute(`return [...document.querySelectorAll(".messages .msg.user")].map((m) => m.textContent);`);
  const screenshot = async (name) => {
    await run(
      "await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));",
    );
    writeFileSync(join(artifacts, name), Buffer.from(await session.request("GET", "/screenshot"), "base64"));
  };

  await waitFor(
    () =>
      session.execute(
        `return document.querySelector(".store-line code")?.textContent?.endsWith("events.sqlite3") || null;`,
      ),
  );

  await check("the guide answers a starter and hands a question over into the studio chat", async () => {
    await click(".qz-guide-launch");
    await waitFor(() => session.execute(`return document.querySelector(".qz-guide-chat") ? true : null;`));
    const starter = await session.execute(`return document.querySelector(".qz-chip").textContent;`);
    await click(".qz-chip");
    const answered = await waitFor(() =>
      session.execute(`return document.querySelector(".qz-msg.qz-assistant")?.textContent || null;`),
    );
    assert.equal(starter, "どこで何ができますか");
    assert.match(answered, /左のチャット/);

    const question = "このコマは弱い？";
    await fill(".qz-guide-chat-input textarea", question);
    pressEnter();
    const link = await waitFor(() =>
      session.execute(`return document.querySelector(".qz-app-link")?.textContent || null;`),
    );
    assert.equal(link, "左のチャットへ引き渡す →");
    assert.equal(await session.execute(`return document.querySelector(".qz-guide-chat-input textarea").value;`), "");
    await screenshot("chat-window-guide-handover-ja.png");

    await click(".qz-app-link");
    const lines = await waitFor(async () => {
      const shown = await userLines();
      return shown.at(-1) === question ? shown : null;
    });
    assert.ok(lines, "the question never reached the studio chat");
    assert.equal(
      await session.execute(`return document.querySelector(".qz-guide-chat") ? "open" : "closed";`),
      "closed",
    );
    // "弱い" takes the redo route: the rejection is the user's, the redraw the agent's.
    const stored = await waitFor(() => (storedEvents(database).length === 2 ? storedEvents(database) : null));
    assert.deepEqual(stored, ["panel_rejected user -", "art_regenerated ai gpt-5-codex"]);
  });

  await check("typing a line and pressing Enter says it once", async () => {
    const before = (await userLines()).length;
    await fill(".composer textarea", "分担は？");
    pressEnter();
    const lines = await waitFor(async () => {
      const shown = await userLines();
      return shown.length > before ? shown : null;
    });
    assert.deepEqual(lines.slice(before), ["分担は？"]);
    assert.equal(await session.execute(`return document.querySelector(".composer textarea").value;`), "");
  });

  await check("taking the opening proposal records it once, as the user's, and marks it taken", async () => {
    await click(".prop .acts .pill.go");
    const acts = await waitFor(() =>
      session.execute(`const acts = [...document.querySelectorAll(".messages .msg")[1].querySelectorAll(".acts button")];
        return acts.every((b) => b.disabled) ? acts.map((b) => b.textContent) : null;`),
    );
    assert.deepEqual(acts, ["✓ この割りで進める", "もう少し間が欲しい"]);
    const stored = await waitFor(() => (storedEvents(database).length === 3 ? storedEvents(database) : null));
    assert.equal(stored.at(-1), "page_divided user -");
    await screenshot("chat-window-proposal-taken-ja.png");
  });

  await check("a flag allowed with a reason is recorded with its reason, as the user's", async () => {
    // The sample pages pass every check: the balloon of the bleeding panel
    // p1-1 dragged to the page's top edge leaves the plate, and page 1 gets a flag.
    await fill(".composer textarea", "写植を見たい");
    pressEnter();
    const from = await waitFor(() =>
      session.execute(`
        const panel = document.querySelector('.pane.stages [data-page="1"] [data-panel="p1-1"]');
        const balloon = document.querySelector('.pane.stages [data-page="1"] .letters.editable .balloon');
        if (!panel || !balloon) return null;
        const b = balloon.getBoundingClientRect();
        const p = document.querySelector('.pane.stages [data-page="1"]').getBoundingClientRect();
        return { x: b.left + b.width / 2, y: b.top + b.height / 2, top: p.top + 2 };`),
    );
    assert.ok(from, "no balloon to move on the lettering stage");
    const page = await pageOrigin();
    const x = Math.round(page.x + from.x);
    const y = Math.round(page.y + from.y);
    const top = Math.round(page.y + from.top);
    xinput("move", x, y, "down", "move", x, y - 10, "move", x, Math.round((y + top) / 2), "move", x, top, "up");
    assert.ok(
      await waitFor(() => (storedEvents(database).at(-1) === "letter_placed user -" ? true : null)),
      "the letter's drag was not recorded",
    );

    await fill(".composer textarea", "検査して");
    pressEnter();
    const flags = await waitFor(() =>
      session.execute(`const rows = [...document.querySelectorAll(".messages .msg:last-child .issue")];
        return rows.length > 0 ? rows.map((r) => r.querySelector(".flagrow").title) : null;`),
    );
    assert.ok(flags?.includes("bleed-balloon-outside"), `flags: ${JSON.stringify(flags)}`);
    await session.execute(
      `const row = [...document.querySelectorAll(".messages .msg:last-child .issue")]
         .find((r) => r.querySelector(".flagrow").title === "bleed-balloon-outside");
       row.querySelector(".acts .pill:not(.go)").click();`,
    );
    await waitFor(() => session.execute(`return document.activeElement?.closest(".issue .why") ? true : null;`));
    await fill(".messages .issue .why input", " 見せ場なので通す ");
    pressEnter();
    const row = await waitFor(() =>
      session.execute(`return document.querySelector(".messages .issue.done")?.className || null;`),
    );
    assert.equal(row, "issue done dismissed");
    const stored = sqlite(
      database,
      "SELECT actor_kind || '|' || json_extract(payload, '$.code') || '|' || '[' || json_extract(payload, '$.why') || ']' FROM events WHERE type = 'issue_dismissed'",
    );
    // The reason is kept as typed, blanks included.
    assert.equal(stored, "user|bleed-balloon-outside|[ 見せ場なので通す ]");
    await screenshot("chat-window-flag-allowed-ja.png");
  });

  await check("the composer's English split example gets the share answer, its sentences apart", async () => {
    await session.execute(
      `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === "en").click(); return 1;`,
    );
    await fill(".composer textarea", "what's the split?");
    pressEnter();
    const answer = await waitFor(() =>
      session.execute(`const t = document.querySelector(".messages .msg:last-child")?.textContent ?? "";
        return t.includes("The split so far is") ? t : null;`),
    );
    assert.match(answer ?? "", /The split so far is Human \d+ \/ AI \d+\. Events folded by `actor`; /);
    await screenshot("chat-window-split-en.png");
  });

  await session.close();
} finally {
  driver.stop();
  removeInputTool();
}
finish();
