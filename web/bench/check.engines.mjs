// The page checker's benchmark (bench/checkBench.ts) in the engines the page
// really runs on: the program's own window (WebKit's JavaScript engine,
// reached through the web inspector) and Chromium (through playwright-core).
// The phases are bundled as the page's bundle is (Vite, minified) and run in
// a page that has never run the checker, so the first check pays for
// compiling it as the studio's first check does. The heap is collected
// between phases.
//
// Needs a display and the built program:
//   scripts/e2e-shell.sh --bench-check [program]
// (which runs: node --import tsx bench/check.engines.mjs <program>)

import { fileURLToPath } from "node:url";

import { build } from "vite";

import { withInspectedRun } from "../../e2e/shell/inspector.mjs";
import { programEnv, tempTree } from "../../e2e/shell/webdriver.mjs";
import { startHarness } from "../e2e/browser.ts";
import { spread } from "./checkBench.ts";

const [program] = process.argv.slice(2);
if (!program) {
  console.error("usage: check.engines.mjs <program>");
  process.exit(2);
}

const PAGE = "quillmar://app/index.html";
const GOALS = { full: 100, recheck: 5 };

async function bundle() {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    root: fileURLToPath(new URL("..", import.meta.url)),
    build: {
      write: false,
      minify: true,
      lib: {
        entry: fileURLToPath(new URL("checkBench.ts", import.meta.url)),
        formats: ["iife"],
        name: "quillmarCheckBench",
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

async function runPhases(evaluate, collect) {
  const figures = {};
  for (const [name, expression] of Object.entries(phases)) {
    await collect();
    figures[name] = await evaluate(expression);
  }
  return figures;
}

function inProgram(code) {
  const tree = tempTree("check-bench");
  return withInspectedRun({ binary: program, env: programEnv(tree), url: PAGE }, async ({ page }) => {
    await page.evaluate(`${code}; true`, 30000);
    await page.send("Heap.enable", {});
    return runPhases(
      (expression) => page.evaluate(expression, 120000),
      () => page.send("Heap.gc", {}, 30000),
    );
  });
}

async function inChromium(code) {
  const harness = await startHarness();
  try {
    const page = await harness.newPage();
    await page.addScriptTag({ content: code });
    const devtools = await page.context().newCDPSession(page);
    return await runPhases(
      (expression) => page.evaluate(expression),
      () => devtools.send("HeapProfiler.collectGarbage"),
    );
  } finally {
    await harness.close();
  }
}

const ms = (v) => `${v.toFixed(2)} ms`;
const verdict = (value, goal) => `${value <= goal ? "met" : "MISSED"}, goal <= ${goal} ms`;

function report(label, f) {
  const warm = spread(f.warm);
  const each = spread(f.recheck.each);
  console.log(`\n${label}: ${f.setup.engine}`);
  console.log(`  synthetic work: ${f.setup.pages} pages, ${f.setup.panels} panels (B5)`);
  console.log(`  full check, first run in this page: ${ms(f.first)} (${verdict(f.first, GOALS.full)})`);
  console.log(
    `  full check, warm: median ${ms(warm.median)}, p90 ${ms(warm.p90)}, worst ${ms(warm.worst)} ` +
      `(${verdict(warm.median, GOALS.full)})`,
  );
  console.log(
    `  re-check after one lettering edit: mean of the series ${ms(f.recheck.mean)} ` +
      `(${verdict(f.recheck.mean, GOALS.recheck)}); each: median ${ms(each.median)}, ` +
      `p90 ${ms(each.p90)}, worst ${ms(each.worst)}`,
  );
  console.log(
    `  obvious implementation: ${ms(f.reference.ms)}, ratio to the warm full check ` +
      `${(f.reference.ms / warm.median).toFixed(1)}×; reports identical: ` +
      `${f.reference.identical ? "yes" : "NO"}`,
  );
  if (!f.reference.identical) process.exitCode = 1;
}

const code = await bundle();
report("in the program's window (WebKit)", await inProgram(code));
report("in Chromium", await inChromium(code));
