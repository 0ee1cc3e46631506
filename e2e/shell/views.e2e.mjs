// End-to-end checks in the real window under a display (Xvfb) of what must
// stay in view, in place and readable: the current stage's tab at two window
// sizes, the reader's paging buttons, the composer's placeholder, the
// language buttons' focus ring, the contrast of the event badges and the
// look of disabled buttons, with
// screenshots in Japanese and English, light and dark.
//
//   node --experimental-websocket e2e/shell/views.e2e.mjs <program> <artifacts folder>

import { join } from "node:path";
import assert from "node:assert/strict";

import {
  Driver,
  checkRunner,
  checksArgs,
  harnessEnv,
  programEnv,
  themedTree,
  waitFor,
} from "./webdriver.mjs";

const { program, artifacts } = checksArgs("views.e2e.mjs");
const { check, finish } = checkRunner("views");

const screenshot = (session, name) => session.screenshot(join(artifacts, name));

/** Waits two frames, so that resize observers and renders have run. */
const settle = (session) =>
  session.executeAsync(
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));",
  );

/** How far the current tab lies outside the strip, in whole px, and its number. */
const currentTab = (session) =>
  session.execute(`
    const strip = document.querySelector(".tabs").getBoundingClientRect();
    const tab = document.querySelector(".tabs button.on");
    const box = tab.getBoundingClientRect();
    return {
      number: tab.querySelector(".n").textContent,
      outside: Math.round(Math.max(0, strip.left - box.left) + Math.max(0, box.right - strip.right)),
    };`);

const click = (session, selector, index = 0) =>
  session.execute(
    `document.querySelectorAll(arguments[0])[arguments[1]].click(); return 1;`,
    [selector, index],
  );

const setLang = (session, lang) =>
  session.execute(
    `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === arguments[0]).click(); return 1;`,
    [lang],
  );

for (const scheme of ["light", "dark"]) {
  const tree = themedTree(`views-${scheme}`, scheme);
  const driver = await Driver.start(programEnv(tree, harnessEnv));
  try {
    const session = await driver.newSession(program);
    await waitFor(
      () =>
        session.execute(
          `return document.querySelector(".pane.stages") ? 1 : null;`,
        ),
    );

    for (const [width, height, lang] of [
      [1400, 900, "ja"],
      [900, 600, "en"],
    ]) {
      await check(
        `${scheme}: at ${width}×${height} (${lang}) the current tab stays in the strip`,
        async () => {
          await session.request("POST", "/window/rect", { width, height });
          await setLang(session, lang);
          await click(session, ".tabs button", 3);
          await settle(session);
          assert.deepEqual(await currentTab(session), {
            number: "4",
            outside: 0,
          });
          // From the chat: the lettering, then the press from the reader's list.
          await session.execute(
            `
          const area = document.querySelector(".composer textarea");
          Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, arguments[0]);
          area.dispatchEvent(new Event("input", { bubbles: true }));
          return 1;`,
            [lang === "ja" ? "写植を見たい" : "show the lettering"],
          );
          await settle(session);
          await session.execute(
            `document.querySelector(".composer button[type=submit]").click(); return 1;`,
          );
          await waitFor(async () =>
            (await currentTab(session)).number === "7" ? 1 : null,
          );
          await settle(session);
          assert.deepEqual(await currentTab(session), {
            number: "7",
            outside: 0,
          });
          await screenshot(
            session,
            `views-window-tabs-${width}x${height}-${lang}-${scheme}.png`,
          );
        },
      );
    }

    await check(
      `${scheme}: the composer shows its whole placeholder at 900×600 in English`,
      async () => {
        await session.execute(`
        const area = document.querySelector(".composer textarea");
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, "");
        area.dispatchEvent(new Event("input", { bubbles: true }));
        return 1;`);
        await settle(session);
        const field = await session.execute(`
        const area = document.querySelector(".composer textarea");
        const style = getComputedStyle(area);
        const probe = document.createElement("div");
        Object.assign(probe.style, { position: "absolute", width: area.clientWidth + "px", font: style.font,
          lineHeight: style.lineHeight, padding: style.padding, whiteSpace: "pre-wrap", overflowWrap: "break-word",
          boxSizing: "border-box" });
        probe.textContent = area.placeholder + "\\u200b";
        document.body.append(probe);
        const needs = probe.getBoundingClientRect().height;
        probe.remove();
        return { height: area.getBoundingClientRect().height, needs };`);
        assert.ok(field.height >= field.needs - 0.5, JSON.stringify(field));
      },
    );

    await check(
      `${scheme}: the reader's ◀ and ▶ stay in place from spread to spread`,
      async () => {
        await session.request("POST", "/window/rect", {
          width: 1400,
          height: 900,
        });
        await click(session, ".preview-row .btn");
        await waitFor(() =>
          session.execute(
            `return document.querySelector(".reader .rfoot") ? 1 : null;`,
          ),
        );
        const seen = [];
        for (const which of [0, 1]) {
          for (let i = 0; i < 3; i++) {
            await settle(session);
            seen.push(
              await session.execute(
                `return [...document.querySelectorAll(".rfoot > button")].map((b) => Math.round(b.getBoundingClientRect().x)).join();`,
              ),
            );
            await click(session, ".rfoot > button", which);
          }
        }
        assert.equal(new Set(seen).size, 1, seen.join(" | "));
        await screenshot(session, `views-window-reader-en-${scheme}.png`);
        await session.execute(
          `document.querySelector(".reader .right .btn").click(); return 1;`,
        );
      },
    );

    await check(
      `${scheme}: the language buttons' focus ring shows whole`,
      async () => {
        await setLang(session, "ja");
        const rings = [];
        for (const lang of ["ja", "en"]) {
          rings.push(
            await session.execute(
              `const button = [...document.querySelectorAll(".langswitch button")].find((b) => b.lang === arguments[0]);
             button.focus({ focusVisible: true });
             const style = getComputedStyle(button);
             const reach = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth);
             const box = button.getBoundingClientRect();
             const clippedBy = [];
             for (let e = button.parentElement; e; e = e.parentElement) {
               const s = getComputedStyle(e);
               if (s.overflowX === "visible" && s.overflowY === "visible") continue;
               const r = e.getBoundingClientRect();
               if (box.left - reach < r.left || box.right + reach > r.right || box.top - reach < r.top || box.bottom + reach > r.bottom) clippedBy.push(e.className);
             }
             return { outline: style.outlineStyle !== "none" && reach > 0, clippedBy };`,
              [lang],
            ),
          );
        }
        assert.deepEqual(rings, [
          { outline: true, clippedBy: [] },
          { outline: true, clippedBy: [] },
        ]);
        await screenshot(
          session,
          `views-window-langswitch-focus-${scheme}.png`,
        );
        await session.execute(`document.activeElement.blur(); return 1;`);
      },
    );

    await check(
      `${scheme}: the event badges read at 4.5:1 and show whole, in both languages`,
      async () => {
        await session.execute(
          `document.querySelector(".prop .acts .pill.go").click(); return 1;`,
        );
        await waitFor(() =>
          session.execute(
            `return document.querySelector(".ev .who") ? 1 : null;`,
          ),
        );
        for (const lang of ["ja", "en"]) {
          await setLang(session, lang);
          await settle(session);
          const badges = await session.execute(`
          const canvas = document.createElement("canvas");
          canvas.width = canvas.height = 1;
          const ctx = canvas.getContext("2d", { willReadFrequently: true });
          const paint = (c) => { ctx.fillStyle = c; ctx.fillRect(0, 0, 1, 1); return [...ctx.getImageData(0, 0, 1, 1).data.slice(0, 3)]; };
          const lum = (rgb) => rgb.map((c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4))
            .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
          return [...document.querySelectorAll(".ev .who")].map((b) => {
            paint("#fff");
            const back = paint(getComputedStyle(b).backgroundColor);
            const fore = paint(getComputedStyle(b).color);
            const [hi, lo] = [lum(fore), lum(back)].sort((x, y) => y - x);
            return { text: b.textContent, whole: b.scrollWidth <= b.clientWidth, readable: (hi + 0.05) / (lo + 0.05) >= 4.5 };
          });`);
          assert.ok(badges.length > 0);
          for (const badge of badges)
            assert.deepEqual(badge, {
              text: badge.text,
              whole: true,
              readable: true,
            });
          await session.execute(
            `document.querySelector(".pane-body").scrollTop = 1e6; return 1;`,
          );
          await screenshot(
            session,
            `views-window-events-${lang}-${scheme}.png`,
          );
        }
      },
    );

    await check(
      `${scheme}: the art cards' disabled ask buttons do not look like the primary action`,
      async () => {
        await click(session, ".tabs button", 5);
        await waitFor(() =>
          session.execute(
            `return document.querySelector(".art-card .pill.go") ? 1 : null;`,
          ),
        );
        const looks = await session.execute(`
        const ask = document.querySelector(".art-card .pill.go");
        const send = document.querySelector(".composer button[type=submit]");
        return { disabled: ask.disabled, ask: getComputedStyle(ask).backgroundColor, send: getComputedStyle(send).backgroundColor };`);
        assert.equal(
          looks.disabled,
          true,
          "without the agent the ask buttons are disabled",
        );
        assert.notEqual(looks.ask, looks.send);
        await session.execute(
          `document.querySelector(".art-card").scrollIntoView(); return 1;`,
        );
        await screenshot(session, `views-window-art-disabled-${scheme}.png`);
      },
    );

    await session.close();
  } finally {
    driver.stop();
  }
}

finish();
