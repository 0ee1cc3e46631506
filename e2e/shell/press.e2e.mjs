// End-to-end checks of the press view in the real window under a display
// (Xvfb): bleeding panels cover neither another sheet nor a text, in Japanese
// and English, light and dark (with screenshots); the print dialog proposes a
// PDF named after the work in the user's documents folder; each printed sheet
// has a page of its own; and a print that fails says why and ends nothing.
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
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

import { withInspectedRun } from "./inspector.mjs";
import { inkOfAnotherSheet, pdfPixels, withSliverOf } from "./pdf.mjs";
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
    id: info.match(/Window id: (0x[0-9a-f]+)/)?.[1],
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

/**
 * Accepts the open print dialog with the file printer and the file it
 * proposes. GTK fills the printer list once its print back ends answer, and
 * keeps Print insensitive until a printer is picked; on a busy machine that
 * can come late. So the file printer (the only one on the test display) is
 * picked and Print pressed again until the dialog goes. The screen is kept
 * as `<name>.png` when the dialog first shows, and as `<name>-stuck.png` when
 * it never goes.
 */
async function acceptPrintDialog(name) {
  assert.ok(
    await waitFor(() => printDialog() !== null),
    "no print dialog",
  );
  let pressed = 0;
  const closed = await waitFor(async () => {
    const dialog = printDialog();
    if (!dialog) return true;
    clickIn(dialog, 85, 90); // the file printer
    await sleep(500);
    if (pressed === 0) screenshotRoot(`${name}.png`);
    const now = printDialog();
    if (!now) return true;
    clickIn(now, -44, -29); // Print
    pressed += 1;
    await sleep(1000);
    return printDialog() === null;
  }, 90000);
  if (!closed) screenshotRoot(`${name}-stuck.png`);
  return { closed, pressed };
}

/** The whole test display as a PNG in the artifacts folder. */
function screenshotRoot(name) {
  execFileSync("import", ["-window", "root", join(artifacts, name)]);
}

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
          const { closed, pressed } = await acceptPrintDialog(
            `press-window-dialog-${title}`,
          );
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

/** Script for an inspected page: opens work `w` in the press view. */
async function openPress(run, w) {
  assert.ok(
    await waitFor(
      () => run(`return document.querySelector(".tabs") !== null;`),
    ),
    "the page never showed its tabs",
  );
  await run(`document.querySelectorAll(".work")[${w}].click();
    document.querySelectorAll(".tabs button")[${PRESS}].click();`);
  assert.ok(
    await waitFor(
      () =>
        run(
          `return document.querySelector(".work.on") === document.querySelectorAll(".work")[${w}] && document.querySelector(".press-acts .pill.go") !== null;`,
        ),
    ),
    "the press view never showed the work",
  );
}

const EXPORT = `setTimeout(() => document.querySelector(".press-acts .pill.go").click(), 0);`;
const NOTHING = `setTimeout(() => window.print(), 0);`;
const SHEET = { sheetMm: [188, 263], bleedMm: 3 };

/** Whether the window still answers: its page runs script and the shell answers a command. */
async function answering(run) {
  return run(
    `return typeof (await window.__quillmar.invoke("quil_store_path")) === "string";`,
  ).catch(() => false);
}

/**
 * Runs the program as a person does, printing through the dialog, which is
 * found by its English title; `use` gets what `withInspectedRun` gives and
 * `run`, which runs a script in the page. `env` is added to its environment.
 */
function withDialogProgram(tree, use, env = {}) {
  return withInspectedRun(
    {
      binary: program,
      env: programEnv(tree, { LC_ALL: "C.UTF-8", LANGUAGE: "", ...env }),
      url: PAGE,
    },
    (inspected) =>
      use({
        ...inspected,
        run: (script) =>
          inspected.page.evaluate(`(async () => { ${script} })()`),
      }),
  );
}

/** Waits until the page shows its stage tabs. */
async function tabsShown(run) {
  assert.ok(
    await waitFor(
      () => run(`return document.querySelector(".tabs") !== null;`),
    ),
    "the page never showed its tabs",
  );
}

/** The files under `folder`, as paths relative to it. */
const filesUnder = (folder) =>
  existsSync(folder) ? readdirSync(folder, { recursive: true }).sort() : [];

// Printed with no dialog (the test mode), each sheet begins a page of its
// own: WebKit once cut the sheets into pages at a height of its own, and a
// sliver of the next sheet printed in the bottom bleed of the one before.
await check(
  "printed, each sheet has a page of its own, with no ink of another sheet in its bleed",
  async () => {
    for (const [w, title] of WORKS.entries()) {
      const tree = tempTree(`press-print-${w}`);
      const pdf = join(tree.root, "press.pdf");
      await withInspectedRun(
        {
          binary: program,
          args: [`--print-to=${pdf}`],
          env: programEnv(tree),
          url: PAGE,
        },
        async ({ page }) => {
          const run = (script) =>
            page.evaluate(`(async () => { ${script} })()`);
          await openPress(run, w);
          await run(EXPORT);
          assert.ok(
            await waitFor(() => wholePdf(pdf)),
            "no whole PDF was written",
          );
        },
      );
      execFileSync("cp", [pdf, join(artifacts, `press-window-${title}.pdf`)]);
      // 200 dpi: a sliver of half a millimetre is four rows of pixels.
      const printed = pdfPixels(pdf, 200);
      assert.equal(printed.length, 4, `${title}: pages`);
      assert.deepEqual(
        printed.map((p) => inkOfAnotherSheet(p, SHEET)),
        [0, 0, 0, 0],
        `${title}: ink of another sheet in a page's bleed`,
      );
      // The check finds a sliver of the next sheet, 0.5 mm deep, wherever
      // that sheet has ink at its top edge.
      const inkAtTop = printed
        .slice(1)
        .map((p) => p.pixels.subarray(0, p.width * 3 * 4).some((v) => v < 180));
      assert.ok(inkAtTop.some(Boolean), `${title}: no ink at a sheet's top`);
      assert.deepEqual(
        printed
          .slice(0, -1)
          .map(
            (p, n) =>
              inkOfAnotherSheet(withSliverOf(p, printed[n + 1], 4), SHEET) > 0,
          ),
        inkAtTop,
        `${title}: planted slivers found`,
      );
    }
  },
);

// A print that fails ends neither the program nor its window, leaves no file
// behind and says why on the standard error stream. Nothing to print made
// WebKit report a failure and then finish twice, which once crashed the
// program.
for (const { what, target, prepare, press, print } of [
  {
    what: "with nothing to print (the press view not shown)",
    target: (root) => join(root, "out", "press.pdf"),
    prepare: (file) => mkdirSync(dirname(file)),
    press: false,
    print: NOTHING,
  },
  {
    what: "into a folder",
    target: (root) => join(root, "out", "press.pdf"),
    prepare: (file) => mkdirSync(file, { recursive: true }),
    press: true,
    print: EXPORT,
  },
  {
    what: "into a folder that does not exist",
    target: (root) => join(root, "out", "missing", "press.pdf"),
    prepare: (file) => mkdirSync(dirname(dirname(file))),
    press: true,
    print: EXPORT,
  },
]) {
  await check(
    `a print ${what} says why and leaves nothing; the window stays and answers`,
    async () => {
      const tree = tempTree("press-fail");
      const file = target(tree.root);
      prepare(file);
      const out = join(tree.root, "out");
      const before = filesUnder(out);
      await withInspectedRun(
        {
          binary: program,
          args: [`--print-to=${file}`],
          env: programEnv(tree),
          url: PAGE,
        },
        async ({ page, stderr, status }) => {
          const run = (script) =>
            page.evaluate(`(async () => { ${script} })()`);
          if (press) await openPress(run, 0);
          // Twice: the program must live through one failed print and take the next.
          for (const time of [1, 2]) {
            // A program that dies while printing never answers this; the
            // status below says so.
            await run(print).catch(() => {});
            const said = await waitFor(
              () =>
                stderr().split("印刷できませんでした").length - 1 >= time ||
                status() !== null,
            );
            assert.ok(said, `no word of failed print ${time} on stderr`);
            assert.equal(status(), null, `the program ended: ${stderr()}`);
            assert.ok(
              await answering(run),
              `the window did not answer after failed print ${time}`,
            );
          }
          const line = stderr()
            .split("\n")
            .find((l) => l.includes("印刷"));
          assert.match(line, new RegExp(`^印刷できませんでした: ${file}: .+`));
          console.log(`     ${line}`);
        },
      );
      assert.deepEqual(filesUnder(out), before, "files left behind");
    },
  );
}

// Through the dialog a person asked for the print, so the window says why it
// failed too, in the error line.
await check(
  "a print through the dialog with nothing to print says why in the window, which stays and answers",
  async () => {
    const tree = tempTree("press-dialog-fail");
    await withDialogProgram(tree, async ({ run, stderr, status }) => {
      await tabsShown(run);
      await run(NOTHING);
      const { closed, pressed } = await acceptPrintDialog(
        "press-window-dialog-nothing",
      );
      assert.ok(closed, `the print dialog stayed open (${pressed} tries)`);
      const shown = await waitFor(
        () =>
          run(
            `return document.querySelector(".error-line .text")?.textContent ?? "";`,
          ).catch(() => ""),
      );
      assert.equal(status(), null, `the program ended: ${stderr()}`);
      assert.match(
        shown,
        /^⚠ (印刷できませんでした|Could not print): Invalid page range$/,
      );
      assert.match(stderr(), /印刷できませんでした: Invalid page range/);
      assert.ok(await answering(run), "the window did not answer");
      screenshotRoot("press-window-print-failed.png");
    });
    assert.deepEqual(
      filesUnder(tree.env.HOME).filter((f) => f.endsWith(".pdf")),
      [],
      "a PDF was left behind",
    );
  },
);

// The print dialog runs an event loop of its own inside the program's; asked
// to end while it is open, the program once went on until a person closed it.
await check(
  "asked to end while the print dialog is open, the program closes it and ends",
  async () => {
    const tree = tempTree("press-dialog-end");
    await withDialogProgram(tree, async ({ run, child, stderr, status }) => {
      await tabsShown(run);
      await run(NOTHING);
      assert.ok(
        await waitFor(() => printDialog() !== null),
        "no print dialog",
      );
      child.kill("SIGTERM");
      assert.ok(
        await waitFor(() => status() !== null, 60000, 100),
        "the program did not end within 60 s of SIGTERM with the print dialog open",
      );
      assert.equal(status(), 0, stderr());
    });
  },
);

// Closed with its window's close button, the dialog was once destroyed twice
// and the program crashed. It prints nothing, ends nothing, and the next
// print opens the dialog again.
await check(
  "the print dialog closed with its close button ends nothing, and the next print opens it again",
  async () => {
    const tree = tempTree("press-dialog-close");
    await withDialogProgram(
      tree,
      async ({ run, stderr, status }) => {
        await openPress(run, 0);
        for (const time of [1, 2]) {
          await run(EXPORT);
          const dialog = await waitFor(() => printDialog());
          assert.ok(dialog, `no print dialog for print ${time}`);
          execFileSync("python3", [
            fileURLToPath(new URL("x_close.py", import.meta.url)),
            dialog.id,
          ]);
          assert.ok(
            await waitFor(() => printDialog() === null),
            `the print dialog stayed open after its close button (print ${time})`,
          );
          assert.ok(
            await waitFor(
              async () => status() !== null || (await answering(run)),
              60000,
              200,
            ),
            `the window did not answer after print ${time} was closed`,
          );
          assert.equal(status(), null, `the program ended: ${stderr()}`);
        }
      },
      // Freed memory is overwritten, so that a window used after it was
      // freed crashes the program rather than passing unseen.
      { MALLOC_PERTURB_: "165" },
    );
    assert.deepEqual(
      filesUnder(tree.env.HOME).filter((f) => f.endsWith(".pdf")),
      [],
      "a PDF was written",
    );
  },
);

finish();
