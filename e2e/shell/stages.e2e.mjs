// End-to-end checks of the stage pane in the real window under a display
// (Xvfb): every stage of both works in both languages, art asked of a stand-in
// agent, lettering edits and a drag recorded in events.sqlite3 and what of them
// a restart shows, and the press sheets with their art printed to PDF in the
// test mode.
// Prints the stage-switch, typing, recording and printing figures.
//
//   node --experimental-websocket e2e/shell/stages.e2e.mjs <program> <artifacts folder>

import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { PageInspector } from "./inspector.mjs";
import { sessionImageLines, writePicture } from "./standInAgent.mjs";
import { countPixels, pdfPages, pdfPixels, strayAtTrim } from "./pdf.mjs";
import {
  Driver,
  checksArgs,
  freePort,
  harnessEnv,
  programEnv,
  sqlite,
  tempTree,
  waitFor,
} from "./webdriver.mjs";

const PAGE = "quillmar://app/index.html";
const STAGES = [
  "story",
  "beats",
  "tree",
  "layout",
  "check",
  "rough",
  "letter",
  "final",
  "press",
];

const { program, artifacts } = checksArgs("stages.e2e.mjs");

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures++;
    console.log(
      `FAIL ${name}\n     ${String(error?.stack ?? error)
        .split("\n")
        .join("\n     ")}`,
    );
  }
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/**
 * A stand-in for the art agent, first on PATH: it answers the probe, and for a
 * run writes a session log with the run's mark and a magenta picture.
 */
function agentTree(label) {
  const tree = tempTree(label);
  const bin = join(tree.root, "bin");
  mkdirSync(bin);
  const picture = join(tree.root, "picture.b64");
  writePicture(picture, 64, "#ff00ff");
  writeFileSync(
    join(bin, "codex"),
    `#!/bin/sh
[ "$1" = --version ] && { echo 'codex-cli 0.0.0'; exit 0; }
${sessionImageLines(picture)}exit 0
`,
    { mode: 0o755 },
  );
  return {
    tree,
    env: programEnv(tree, {
      ...harnessEnv,
      PATH: `${bin}:${process.env.PATH}`,
    }),
  };
}

const screenshot = (session, name) => session.screenshot(join(artifacts, name));

/** Presses a button in the page and waits until `ready` (a script's text) holds. */
const press = (session, selector, index = 0) =>
  session.execute(
    `document.querySelectorAll(arguments[0])[arguments[1]].click(); return 1;`,
    [selector, index],
  );
const tabOn = (i) =>
  `document.querySelectorAll(".tabs button")[${i}]?.classList.contains("on")`;

const { tree, env } = agentTree("stages");
const database = join(tree.dataDir, "events.sqlite3");
const driver = await Driver.start(env);
try {
  let session = await driver.newSession(program);
  await session.untilStoreShown();

  await check(
    "every stage of both works shows, in Japanese and English",
    async () => {
      for (const lang of ["ja", "en"]) {
        await session.execute(
          `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === arguments[0]).click(); return 1;`,
          [lang],
        );
        for (const w of [0, 1]) {
          await press(session, ".work", w);
          assert.ok(
            await session.until(
              `document.querySelectorAll(".work")[${w}].classList.contains("on")`,
            ),
          );
          for (const [i, stage] of STAGES.entries()) {
            await press(session, ".tabs button", i);
            assert.ok(
              await session.until(tabOn(i)),
              `stage ${stage} never opened`,
            );
            const title = await session.execute(
              `return document.querySelector(".work.on").firstChild.textContent;`,
            );
            await screenshot(
              session,
              `stages-window-${title}-${i + 1}-${stage}-${lang}.png`,
            );
          }
        }
      }
      await session.execute(
        `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === "ja").click(); return 1;`,
      );
    },
  );

  await check(
    "figure: switching stages on the busiest work, tab press to committed view",
    async () => {
      await press(session, ".work", 1);
      const times = await session.executeAsync(`
      const tabs = () => document.querySelectorAll(".tabs button");
      const times = [];
      for (let round = 0; round < 3; round++) {
        for (let i = 0; i < tabs().length; i++) {
          const start = performance.now();
          tabs()[i].click();
          while (!tabs()[i].classList.contains("on")) await Promise.resolve();
          times.push(performance.now() - start);
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        }
      }
      return times;`);
      console.log(
        `     stage switch (持ち手): median ${median(times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms over ${times.length}`,
      );
      await press(session, ".work", 0);
    },
  );

  await check(
    "art asked of the agent shows on the page and in its card, with its events stored",
    async () => {
      await press(session, ".tabs button", STAGES.indexOf("rough"));
      await session.until(tabOn(STAGES.indexOf("rough")));
      assert.ok(
        await session.until(
          `!document.querySelector(".art-card .pill.go").disabled`,
        ),
        "ask stays disabled",
      );
      await press(session, ".art-card .pill.go", 0);
      const shown = await session.until(
        `document.querySelector(".art-card img.artshot") !== null`,
      );
      const failure = shown
        ? ""
        : await session.execute(
            `return document.querySelector(".art-card .hint")?.textContent;`,
          );
      assert.ok(shown, `no art in the card: ${failure}`);
      assert.ok(
        await session.until(
          `document.querySelector(".spread .page img") !== null`,
        ),
        "no art on the page",
      );
      assert.equal(
        sqlite(
          database,
          "SELECT type || ' ' || actor_kind FROM events WHERE context = 'art'",
        ),
        "art_generated ai",
      );
      await screenshot(session, "stages-window-art.png");
    },
  );

  await check(
    "lettering: text, type, tail and a drag are recorded; figures for typing and recording",
    async () => {
      await press(session, ".tabs button", STAGES.indexOf("letter"));
      await session.until(tabOn(STAGES.indexOf("letter")));
      await press(session, "button.flagrow", 0);
      await session.until(`document.querySelector(".field textarea") !== null`);
      const typing = await session.executeAsync(`
      const field = document.querySelector(".field textarea");
      const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
      const times = [];
      field.focus();
      for (const ch of "九回裏の代打") {
        const start = performance.now();
        setValue.call(field, field.value + ch);
        field.dispatchEvent(new Event("input", { bubbles: true }));
        times.push(performance.now() - start);
        await new Promise((r) => requestAnimationFrame(r));
      }
      field.blur();
      return times;`);
      console.log(
        `     typing in the lettering editor: median ${median(typing).toFixed(2)} ms, max ${Math.max(...typing).toFixed(2)} ms per keystroke`,
      );
      const recording = await session.executeAsync(`
      const count = () => document.querySelectorAll(".ev").length;
      const times = [];
      for (let i = 0; i < 10; i++) {
        const chips = document.querySelectorAll(".chips")[0].querySelectorAll("button");
        const target = chips[i % 2 === 0 ? 3 : 0];
        const start = performance.now();
        target.click();
        await new Promise((resolve) => {
          if (target.classList.contains("go")) return resolve();
          const watch = new MutationObserver(() => {
            if (target.classList.contains("go")) {
              watch.disconnect();
              resolve();
            }
          });
          watch.observe(target, { attributes: true });
        });
        times.push(performance.now() - start);
      }
      document.querySelectorAll(".chips")[1].querySelectorAll("button")[2].click();
      return times;`);
      console.log(
        `     recording a lettering edit: median ${median(recording).toFixed(1)} ms, max ${Math.max(...recording).toFixed(1)} ms`,
      );
      await session.executeAsync(`
      const letter = document.querySelector(".letters.editable > *");
      const box = letter.getBoundingClientRect();
      const at = (dx, dy) => ({ pointerId: 7, bubbles: true, clientX: box.left + box.width / 2 + dx, clientY: box.top + box.height / 2 + dy });
      letter.dispatchEvent(new PointerEvent("pointerdown", at(0, 0)));
      letter.dispatchEvent(new PointerEvent("pointermove", at(-12, 10)));
      letter.dispatchEvent(new PointerEvent("pointerup", at(-12, 10)));`);
      assert.ok(
        await waitFor(
          () =>
            sqlite(
              database,
              "SELECT count(*) FROM events WHERE type = 'letter_placed'",
            ) === "1",
        ),
        "the drag was not recorded",
      );
      const types = sqlite(
        database,
        "SELECT DISTINCT type FROM events WHERE context = 'lettering' ORDER BY type",
      ).split("\n");
      assert.deepEqual(types, [
        "balloon_type_changed",
        "letter_placed",
        "speech_written",
        "tail_aimed",
      ]);
      assert.match(
        sqlite(
          database,
          "SELECT payload FROM events WHERE type = 'speech_written'",
        ),
        /九回裏の代打/,
      );
      await screenshot(session, "stages-window-letter-edited.png");
    },
  );

  await check(
    "after a restart the edits are in the work's events, and the work starts from its sample",
    async () => {
      await session.close();
      session = await driver.newSession(program);
      await session.untilStoreShown();
      assert.ok(
        await session.until(`document.querySelectorAll(".ev").length === 6`),
        "the last events are not listed",
      );
      const shown = await session.execute(
        `return [...document.querySelectorAll(".ev .what")].map((e) => e.firstChild.textContent);`,
      );
      assert.ok(shown.includes("lettering / letter_placed"), shown.join(", "));
      await press(session, ".tabs button", STAGES.indexOf("letter"));
      const rows = await session.execute(
        `return [...document.querySelectorAll("button.flagrow")].map((b) => b.textContent);`,
      );
      assert.ok(
        !rows.some((r) => r.includes("九回裏の代打")),
        "the document was rebuilt from the log",
      );
      await screenshot(session, "stages-window-after-restart.png");
      await session.close();
    },
  );
} finally {
  driver.stop();
}

// WebKit ignores printing while a WebDriver controls the view, so the press
// sheets are printed in an ordinary run in the test mode, reached by the inspector.
await check(
  "the press view prints its sheets to PDF in the test mode",
  async () => {
    for (const [w, title] of [
      [0, "代打"],
      [1, "持ち手"],
    ]) {
      const { tree: printTree, env: printEnv } = agentTree(`print-${w}`);
      const pdf = join(printTree.root, "press.pdf");
      const port = await freePort();
      const child = spawn(program, [`--print-to=${pdf}`], {
        env: { ...printEnv, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
        stdio: "ignore",
      });
      const exited = new Promise((resolve) => child.on("exit", resolve));
      try {
        const page = await PageInspector.connect(port, PAGE, undefined, undefined, child.pid);
        await page.waitForPage(PAGE);
        const run = (script) => page.evaluate(`(async () => { ${script} })()`);
        await waitFor(
          () =>
            run(
              `return document.querySelector(".store-line code") !== null && document.querySelector(".art-card, .tabs") !== null;`,
            ),
        );
        await run(`document.querySelectorAll(".work")[${w}].click();
        document.querySelectorAll(".tabs button")[${STAGES.indexOf("final")}].click();`);
        const canAsk = `const b = document.querySelector(".art-card .pill.go"); return b !== null && !b.disabled;`;
        assert.ok(await waitFor(() => run(canAsk)), "the art card never offered its button");
        await run(`document.querySelector(".art-card .pill.go").click();`);
        const drawn = `return document.querySelector(".art-card img.artshot") !== null;`;
        assert.ok(await waitFor(() => run(drawn)), "no art came back");
        await run(
          `document.querySelectorAll(".tabs button")[${STAGES.indexOf("press")}].click();`,
        );
        await waitFor(
          () =>
            run(
              `return document.querySelector(".sheets .pagewrap img") !== null;`,
            ),
        );
        const started = Date.now();
        await run(
          `setTimeout(() => document.querySelector(".press-acts .pill.go").click(), 0);`,
        );
        assert.ok(
          await waitFor(() => existsSync(pdf)),
          "no PDF was written",
        );
        const took = Date.now() - started;
        page.close();
        const { count, sizes } = pdfPages(pdf);
        assert.equal(count, 4);
        for (const size of sizes) {
          assert.ok(
            Math.abs(size.widthMm - 188) < 0.5 &&
              Math.abs(size.heightMm - 263) < 0.5,
            JSON.stringify(size),
          );
        }
        const [first] = pdfPixels(pdf);
        assert.ok(
          countPixels(first, (r, g, b) => r > 200 && g < 80 && b > 200) > 20,
          "no art on the first sheet",
        );
        assert.ok(
          countPixels(first, (r, g, b) => r < 60 && g < 60 && b < 60) > 200,
          "no frames or letters on the first sheet",
        );
        // Only the art prints: no shadow, outline or guide of the screen view at the trim line.
        const stray = pdfPixels(pdf, 150).map((sheet) =>
          strayAtTrim(sheet, { sheetMm: [188, 263], bleedMm: 3 }),
        );
        assert.deepEqual(
          stray,
          [0, 0, 0, 0],
          "grey at the trim line of the printed sheets",
        );
        console.log(
          `     printing ${title} in the window: ${took} ms to the finished PDF, ${statSync(pdf).size} bytes`,
        );
        execFileSync("cp", [
          pdf,
          join(artifacts, `stages-window-press-${title}.pdf`),
        ]);
      } finally {
        child.kill("SIGTERM");
        await exited;
      }
    }
  },
);

await check(
  "without codex on the PATH the art card names it, in Japanese and English",
  async () => {
    const bare = tempTree("no-codex");
    const path = (process.env.PATH ?? "")
      .split(":")
      .filter((dir) => dir !== "" && !existsSync(join(dir, "codex")))
      .join(":");
    const alone = await Driver.start(
      programEnv(bare, { ...harnessEnv, PATH: path }),
    );
    try {
      const session = await alone.newSession(program);
      await session.until(
        `document.querySelector(".store-line code") !== null`,
      );
      await press(session, ".tabs button", STAGES.indexOf("rough"));
      for (const [lang, words] of [
        ["ja", "PATH に見つかりません"],
        ["en", "was not found on the PATH"],
      ]) {
        await session.execute(
          `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === arguments[0]).click(); return 1;`,
          [lang],
        );
        const card = `document.querySelector(".art-unavailable")`;
        assert.ok(
          await session.until(
            `${card}?.textContent.includes(${JSON.stringify(words)})`,
          ),
          `no card naming codex in ${lang}`,
        );
        assert.deepEqual(
          await session.execute(
            `return [...${card}.querySelectorAll("code")].map((c) => c.textContent);`,
          ),
          ["codex"],
        );
        await screenshot(session, `stages-window-no-codex-${lang}.png`);
      }
      await session.close();
    } finally {
      alone.stop();
    }
  },
);

if (failures > 0) {
  console.log(`${failures} stage check(s) failed`);
  process.exit(1);
}
