// End-to-end checks of the press view in the real window under a display
// (Xvfb): bleeding panels cover neither another sheet nor a text, in Japanese
// and English, light and dark (with screenshots), and the print dialog
// proposes a PDF named after the work in the user's documents folder.
//
//   node --experimental-websocket e2e/shell/press.e2e.mjs <program> <artifacts folder>

import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

import { withInspectedRun } from "./inspector.mjs";
import { pressArtOverlaps } from "./pressSheets.mjs";
import {
  Driver,
  checkRunner,
  checksArgs,
  harnessEnv,
  programEnv,
  tempTree,
  themedTree,
  waitFor,
} from "./webdriver.mjs";

const PAGE = "quillmar://app/index.html";
const PRESS = 8; // the press stage's tab
const WORKS = ["代打", "持ち手"];

const args = checksArgs("press.e2e.mjs");
const [program, artifacts] = [resolve(args.program), args.artifacts];
const { check, finish } = checkRunner("press");

const screenshot = (session, name) => session.screenshot(join(artifacts, name));

for (const scheme of ["light", "dark"]) {
  const tree = themedTree(`press-${scheme}`, scheme);
  const driver = await Driver.start(programEnv(tree, harnessEnv));
  try {
    const session = await driver.newSession(program);
    await check(
      `${scheme}: bleeding panels cover no other sheet and no text, in both languages`,
      async () => {
        assert.ok(
          await waitFor(
            () =>
              session.execute(
                `return document.querySelector(".tabs") !== null;`,
              ),
          ),
        );
        await session.execute(
          `document.querySelectorAll(".tabs button")[${PRESS}].click();`,
        );
        for (const lang of ["ja", "en"]) {
          await session.execute(
            `[...document.querySelectorAll(".langswitch button")].find((b) => b.lang === "${lang}").click();`,
          );
          for (const [w, title] of WORKS.entries()) {
            await session.execute(
              `document.querySelectorAll(".work")[${w}].click();`,
            );
            assert.ok(
              await waitFor(() =>
                session.execute(
                  `return document.querySelectorAll(".work")[${w}].classList.contains("on") && document.querySelector(".sheets .pagewrap") !== null;`,
                ),
              ),
              "the press view never showed the work",
            );
            await session.executeAsync("await document.fonts.ready;");
            assert.deepEqual(
              await session.execute(`return (${pressArtOverlaps})();`),
              [],
              `${title} ${lang}`,
            );
            const name = `press-window-${title}-${lang}-${scheme}`;
            await session.execute(
              `document.querySelector(".pane.stages .pane-body").scrollTop = 0;`,
            );
            await screenshot(session, `${name}-top.png`);
            await session.execute(
              `document.querySelectorAll(".sheets .pagewrap")[1].scrollIntoView({ block: "center" });`,
            );
            await screenshot(session, `${name}-between.png`);
          }
        }
      },
    );
    await session.close();
  } finally {
    driver.stop();
  }
}

/** The print dialog's place on the screen once it is mapped; null before and after. */
function printDialog() {
  let info;
  try {
    info = execFileSync("xwininfo", ["-name", "Print"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    });
  } catch {
    return null;
  }
  if (!/Map State:\s+IsViewable/.test(info)) return null;
  const read = (label) =>
    Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))?.[1]);
  return {
    left: read("Absolute upper-left X"),
    top: read("Absolute upper-left Y"),
    width: read("Width"),
    height: read("Height"),
  };
}

/** Clicks at a point of the dialog, given from its top left or, when negative, from its bottom right. */
function clickIn(dialog, x, y) {
  const { left, top, width, height } = dialog;
  const at = [
    x < 0 ? left + width + x : left + x,
    y < 0 ? top + height + y : top + y,
  ];
  execFileSync("python3", [
    fileURLToPath(new URL("x_click.py", import.meta.url)),
    ...at.map(String),
    "1",
  ]);
}

/** Whether `file` holds a whole PDF. */
function wholePdf(file) {
  if (!existsSync(file)) return false;
  const bytes = readFileSync(file);
  return (
    bytes.subarray(0, 5).toString() === "%PDF-" &&
    bytes.subarray(-1024).toString("latin1").includes("%%EOF")
  );
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// WebKit ignores printing while a WebDriver controls the view: the dialog is
// opened in an ordinary run, reached by the inspector, and accepted with the
// file printer and the file it proposes. The program starts in a folder of
// its own, which must not be where the PDF goes.
for (const [w, title, documents] of [
  [0, "代打", "文書"],
  [1, "持ち手", null],
]) {
  const where = documents
    ? `the documents folder ~/${documents}`
    : "the home folder, without a documents folder";
  await check(
    `the print dialog proposes ${title}.pdf in ${where}`,
    async () => {
      const tree = tempTree(`press-dialog-${w}`);
      if (documents) {
        mkdirSync(join(tree.env.HOME, ".config"), { recursive: true });
        mkdirSync(join(tree.env.HOME, documents));
        writeFileSync(
          join(tree.env.HOME, ".config", "user-dirs.dirs"),
          `XDG_DOCUMENTS_DIR="$HOME/${documents}"\n`,
        );
      }
      const started = join(tree.root, "started-here");
      mkdirSync(started);
      const expected = join(
        tree.env.HOME,
        ...(documents ? [documents] : []),
        `${title}.pdf`,
      );
      await withInspectedRun(
        {
          binary: program,
          // The dialog is found by its English title.
          env: programEnv(tree, { LC_ALL: "C.UTF-8", LANGUAGE: "" }),
          url: PAGE,
          cwd: started,
        },
        async ({ page }) => {
          const run = (script) =>
            page.evaluate(`(async () => { ${script} })()`);
          assert.ok(
            await waitFor(
              () => run(`return document.querySelector(".tabs") !== null;`),
            ),
            "the page never showed its tabs",
          );
          await run(`document.querySelectorAll(".work")[${w}].click();`);
          await run(
            `document.querySelectorAll(".tabs button")[${PRESS}].click();`,
          );
          assert.ok(
            await waitFor(
              () =>
                run(
                  `return document.querySelector(".press-acts .pill.go") !== null;`,
                ),
            ),
            "the press view never showed its export button",
          );
          await run(
            `setTimeout(() => document.querySelector(".press-acts .pill.go").click(), 0);`,
          );
          assert.ok(
            await waitFor(() => printDialog() !== null),
            "no print dialog",
          );
          // GTK fills the printer list once its print back ends answer, and
          // keeps Print insensitive until a printer is picked; on a busy
          // machine that can come late. So the file printer (the only one on
          // the test display) is picked and Print pressed again until the
          // dialog goes; only then is the PDF awaited.
          let pressed = 0;
          const closed = await waitFor(async () => {
            const dialog = printDialog();
            if (!dialog) return true;
            clickIn(dialog, 85, 90); // the file printer
            await sleep(500);
            if (pressed === 0) {
              execFileSync("import", [
                "-window",
                "root",
                join(artifacts, `press-window-dialog-${title}.png`),
              ]);
            }
            const now = printDialog();
            if (!now) return true;
            clickIn(now, -44, -29); // Print
            pressed += 1;
            await sleep(1000);
            return printDialog() === null;
          }, 90000);
          if (!closed) {
            execFileSync("import", [
              "-window",
              "root",
              join(artifacts, `press-window-dialog-${title}-stuck.png`),
            ]);
          }
          assert.ok(closed, `the print dialog stayed open (${pressed} tries)`);
          assert.ok(
            await waitFor(() => wholePdf(expected)),
            `no whole PDF at ${expected}`,
          );
          assert.deepEqual(
            readdirSync(started),
            [],
            "a file was written where the program started",
          );
        },
      );
    },
  );
}

finish();
