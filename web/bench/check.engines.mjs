// The page checker's benchmark (bench/checkBench.ts) in the engines the page
// really runs on: the program's own window (WebKit's JavaScript engine,
// reached through the web inspector) and Chromium (through playwright-core).
// The phases are bundled as the page's bundle is (Vite, minified) and run in
// a page that has never run the checker, so the first check pays for
// compiling it as the studio's first check does. The heap is collected
// between phases: in Chromium with the engine's own full collection, as in
// Node, not DevTools' one, which also shrinks the young generation to its
// least and so makes the next phase collect twice as often as a page would.
// Chromium loads the bundle as the studio's page does, as a module script
// from an address.
//
// Each engine runs the phases in several fresh pages (QUILLMAR_BENCH_ROUNDS,
// default 5; the obvious implementation only in the first) and the figures
// are the medians over those pages.
//
// Needs a display and the built program:
//   scripts/e2e-shell.sh --bench-check [program]
// (which runs: node --import tsx bench/check.engines.mjs <program> [rounds])

import { fileURLToPath } from "node:url";

import { build } from "vite";

import { chromium } from "playwright-core";

import { withInspectedRun } from "../../e2e/shell/inspector.mjs";
import { programEnv, tempTree } from "../../e2e/shell/webdriver.mjs";
import { chromiumArgs, chromiumPath } from "../e2e/browser.ts";
import { spread } from "./checkBench.ts";

const [program, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 5);
if (!program) {
  console.error("usage: check.engines.mjs <program>");
  process.exit(2);
}

const PAGE = "quillmar://app/index.html";
const GOALS = { full: 100, recheck: 5 };

async function bundle(format) {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    root: fileURLToPath(new URL("..", import.meta.url)),
    build: {
      write: false,
      minify: true,
      lib: {
        entry: fileURLToPath(new URL("checkBench.ts", import.meta.url)),
        formats: [format],
        name: "quillmarCheckBench",
        fileName: "check-bench",
      },
    },
  });
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}

// Each phase is one evaluation; `collect` runs before it.
const phases = {
  setup: `globalThis.__bench = quillmarCheckBench.createCheckBench(200);
    ({ pages: __bench.pages, panels: __bench.panels, engine: navigator.userAgent })`,
  first: `__bench.first()`,
  warm: `__bench.warm()`,
  recheck: `__bench.recheck()`,
  reference: `__bench.reference()`,
};

async function runPhases(evaluate, collect, round) {
  const figures = {};
  for (const [name, expression] of Object.entries(phases)) {
    if (name === "reference" && round > 0) continue;
    await collect();
    figures[name] = await evaluate(expression);
  }
  return figures;
}

function inProgram(code, round) {
  const tree = tempTree("check-bench");
  return withInspectedRun({ binary: program, env: programEnv(tree), url: PAGE }, async ({ page }) => {
    await page.evaluate(`${code}; true`, 30000);
    await page.send("Heap.enable", {});
    return runPhases(
      (expression) => page.evaluate(expression, 120000),
      () => page.send("Heap.gc", {}, 30000),
      round,
    );
  });
}

const BENCH_ORIGIN = "http://check-bench.invalid/";

async function inChromium(code, round) {
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [...chromiumArgs, "--js-flags=--expose-gc"],
  });
  try {
    const page = await browser.newPage();
    await page.route(`${BENCH_ORIGIN}**`, (route) =>
      route.request().url().endsWith(".js")
        ? route.fulfill({ contentType: "text/javascript", body: code })
        : route.fulfill({
            contentType: "text/html",
            body:
              `<!doctype html><meta charset="utf-8"><script type="module">` +
              `import * as bench from "./check-bench.js"; globalThis.quillmarCheckBench = bench;</script>`,
          }),
    );
    await page.goto(BENCH_ORIGIN);
    await page.waitForFunction(() => "quillmarCheckBench" in globalThis);
    return await runPhases(
      (expression) => page.evaluate(expression),
      () => page.evaluate("gc()"),
      round,
    );
  } finally {
    await browser.close();
  }
}

const ms = (v) => `${v.toFixed(2)} ms`;
const verdict = (value, goal) => `${value <= goal ? "met" : "MISSED"}, goal <= ${goal} ms`;

const median = (values) => spread(values).median;

/** The figures of every page: `all[0]` also holds the obvious implementation's. */
function report(label, all) {
  const f = all[0];
  const firsts = all.map((page) => page.first);
  const first = median(firsts);
  const warm = spread(all.map((page) => spread(page.warm).median));
  const recheck = median(all.map((page) => page.recheck.mean));
  const each = spread(all.flatMap((page) => page.recheck.each));
  console.log(`\n${label}: ${f.setup.engine}`);
  console.log(`  synthetic work: ${f.setup.pages} pages, ${f.setup.panels} panels (B5); ${all.length} fresh pages`);
  console.log(
    `  full check, first run in a page: median ${ms(first)} (${verdict(first, GOALS.full)}); ` +
      `each page: ${firsts.map((v) => v.toFixed(1)).join(", ")} ms`,
  );
  console.log(
    `  full check, warm: median of the pages' medians ${ms(warm.median)}, worst page ${ms(warm.worst)} ` +
      `(${verdict(warm.median, GOALS.full)})`,
  );
  console.log(
    `  re-check after one lettering edit: median of the series' means ${ms(recheck)} ` +
      `(${verdict(recheck, GOALS.recheck)}); each, all pages: median ${ms(each.median)}, ` +
      `p90 ${ms(each.p90)}, worst ${ms(each.worst)}`,
  );
  const warmOfFirst = spread(f.warm);
  console.log(
    `  obvious implementation: ${ms(f.reference.ms)}, ratio to the warm full check ` +
      `${(f.reference.ms / warmOfFirst.median).toFixed(1)}× (same page); reports identical: ` +
      `${f.reference.identical ? "yes" : "NO"}`,
  );
  if (!f.reference.identical) process.exitCode = 1;
}

async function pages(run, code) {
  const all = [];
  for (let round = 0; round < rounds; round++) all.push(await run(code, round));
  return all;
}

report("in the program's window (WebKit)", await pages(inProgram, await bundle("iife")));
report("in Chromium", await pages(inChromium, await bundle("es")));
