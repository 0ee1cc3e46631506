// Benchmark of the real program under a display, against its floor: a bare
// GTK window with a web view, the same asset scheme and a tiny page
// (bare_window_probe). Ours and the floor are started in turns, several
// rounds, once with the drawing the program picks by itself and once with
// GTK's GL renderer asked for (GSK_RENDERER=gl; the web view then keeps its
// own default). Each start gives:
//   - cold start to the page's first script: spawn to the moment its first
//     statement runs (the "quillmar:script-start" mark, which our bootstrap
//     and the tiny page both set; the copy, which has no script, ends at its
//     domContentLoadedEventStart). Fetching and parsing the script come
//     before that moment; running it belongs to the next figure;
//   - cold start to domContentLoadedEventStart, which comes once our module
//     scripts have run (the studio built and rendered once into the page);
//   - first script to first paint (the page's first-contentful-paint);
//   - memory with the page loaded and painted (PSS of all processes, and RSS).
// A third side shows what the document itself costs: the probe serving a
// copy of our first screen as drawn (its elements, style sheet and fonts)
// without any script. Ours minus the copy is what our script costs; the copy
// minus the floor is what showing that screen costs in any program.
// Then, in one more start of ours: the round trip of one quil_events_append
// through the bridge (median of 200), the page's own JavaScript heap (a heap
// snapshot through the inspector) and the stripped executable's size.
//
//   node --experimental-websocket e2e/shell/shell.bench.mjs <program> <probe> [rounds]

import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { withInspectedRun } from "./inspector.mjs";
import { childPids, processName, programEnv, sleep, tempTree } from "./webdriver.mjs";

const [program, probe, roundsArg] = process.argv.slice(2);
if (!program || !probe) {
  console.error("usage: shell.bench.mjs <program> <probe> [rounds]");
  process.exit(2);
}
const rounds = Number(roundsArg ?? 5);

const PAGE = "quillmar://app/index.html";
// Long enough for the web process to settle after the first paint.
const SETTLE_MS = 1500;

function statusKiB(pid, key) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return Number(status.match(new RegExp(`${key}:\\s+(\\d+)`))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** Proportional set size: shared pages split among the processes using them. */
function proportionalKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(rollup.match(/Pss:\s+(\d+)/)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** The program and every process below it. */
function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...childPids(all[i]));
  return all;
}

function memoryOf(pid) {
  const processes = processTree(pid).map((p) => ({
    name: processName(p),
    rss: statusKiB(p, "VmRSS"),
    pss: proportionalKiB(p),
  }));
  const sum = (key) => processes.reduce((total, p) => total + p[key], 0) / 1024;
  return { pss: sum("pss"), rss: sum("rss"), processes };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/**
 * Starts `binary` as a user would (web process sandbox on; the inspector is
 * on for this benchmark only) in a new tree and hands the page to `measure`.
 */
function withStarted(binary, args, extraEnv, measure) {
  const tree = tempTree("bench");
  return withInspectedRun({ binary, args: args(tree), env: programEnv(tree, extraEnv), url: PAGE }, measure);
}

/** Start, first paint and memory of one cold start. */
async function startFigures({ page, child, spawnedAt }) {
  const { origin, arrived, firstScript, contentLoaded, steps } = await page.evaluate(`(() => {
    const nav = performance.getEntriesByType("navigation")[0];
    const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
    const at = [nav.responseEnd, mark("quillmar:script-start"), mark("quillmar:modules-run"),
      mark("quillmar:studio-created"), nav.domContentLoadedEventStart];
    const start = mark("quillmar:script-start");
    return {
      origin: performance.timeOrigin,
      arrived: nav.responseEnd,
      firstScript: performance.timeOrigin + (Number.isNaN(start) ? nav.domContentLoadedEventStart : start),
      contentLoaded: performance.timeOrigin + nav.domContentLoadedEventStart,
      steps: at.slice(1).map((t, i) => t - at[i]),
    };
  })()`);
  // The first contentful paint comes once something is drawn; wait for it.
  const paint = await page.evaluate(
    `new Promise((resolve) => {
      const found = () => performance.getEntriesByName("first-contentful-paint")[0];
      if (found()) return resolve(performance.timeOrigin + found().startTime);
      new PerformanceObserver(() => {
        if (found()) resolve(performance.timeOrigin + found().startTime);
      }).observe({ type: "paint", buffered: true });
      setTimeout(() => resolve(null), 20000);
    })`,
    25000,
  );
  await sleep(SETTLE_MS);
  return {
    start: firstScript - spawnedAt,
    navigation: origin - spawnedAt,
    arrived,
    contentLoaded: contentLoaded - spawnedAt,
    steps,
    paint: paint === null ? NaN : paint - firstScript,
    memory: memoryOf(child.pid),
  };
}

// Our first screen as the page drew it, scripts left out, beside the built
// page's style sheets and fonts.
async function copyOfFirstScreen() {
  const folder = mkdtempSync(join(tmpdir(), "quillmar-first-screen-"));
  const dist = fileURLToPath(new URL("../../web/dist/", import.meta.url));
  cpSync(join(dist, "assets"), join(folder, "assets"), {
    recursive: true,
    filter: (source) => !source.endsWith(".js"),
  });
  const html = await withStarted(
    program,
    () => [],
    {},
    async ({ page }) => {
      await sleep(SETTLE_MS);
      return page.evaluate(`(() => {
      const copy = document.documentElement.cloneNode(true);
      copy.querySelectorAll("script, link[rel=modulepreload]").forEach((e) => e.remove());
      return "<!doctype html>" + copy.outerHTML;
    })()`);
    },
  );
  writeFileSync(join(folder, "index.html"), html);
  return folder;
}

const firstScreen = await copyOfFirstScreen();
process.on("exit", () => rmSync(firstScreen, { recursive: true, force: true }));

const ours = { binary: program, args: () => [] };
const floor = {
  binary: probe,
  args: (tree) => [join(tree.root, "probe-profile")],
};
const copy = {
  binary: probe,
  args: (tree) => [join(tree.root, "probe-profile"), firstScreen],
};
const sides = { ours, floor, copy };
const modes = [
  { name: "drawing the program picks", env: {} },
  {
    name: "GL renderer asked for (GSK_RENDERER=gl)",
    env: { GSK_RENDERER: "gl" },
  },
];

const results = modes.map(() => ({ ours: [], floor: [], copy: [] }));
const names = Object.keys(sides);
for (let round = 0; round < rounds; round++) {
  for (const [m, mode] of modes.entries()) {
    // Rotate which goes first, so a busy moment does not favour one side.
    const order = names.map((_, i) => names[(i + round) % names.length]);
    for (const side of order) {
      const target = sides[side];
      results[m][side].push(await withStarted(target.binary, target.args, mode.env, startFigures));
    }
  }
}

const ms = (v) => `${v.toFixed(0)} ms`;
const mib = (v) => `${v.toFixed(1)} MiB`;
for (const [m, mode] of modes.entries()) {
  const { ours: o, floor: f, copy: c } = results[m];
  const pick = (runs, key) => median(runs.map((r) => (key === "pss" ? r.memory.pss : r[key])));
  const [os, fs, cs] = [pick(o, "start"), pick(f, "start"), pick(c, "start")];
  const [op, fp, cp] = [pick(o, "paint"), pick(f, "paint"), pick(c, "paint")];
  const [om, fm, cm] = [pick(o, "pss"), pick(f, "pss"), pick(c, "pss")];
  console.log(`\n${mode.name} (medians of ${rounds} cold starts each, turns rotated):`);
  console.log(
    `  cold start to the page's first script: ours ${ms(os)}, floor ${ms(fs)}, ` +
      `ours/floor ${(os / fs).toFixed(3)} (goal <= 1.05); copy of our first screen ${ms(cs)}, ` +
      `copy/floor ${(cs / fs).toFixed(3)}`,
  );
  // Each round starts the sides one after the other, so a round's own ratio
  // shares that moment's load; the spawn-to-navigation time alone swings by
  // half a second between rounds.
  const perRound = o.map((r, i) => r.start / f[i].start).sort((a, b) => a - b);
  console.log(
    `    ours/floor within each round: median ${median(perRound).toFixed(3)} ` +
      `(all rounds ${perRound.map((v) => v.toFixed(3)).join(", ")})`,
  );
  const [od, fd] = [pick(o, "contentLoaded"), pick(f, "contentLoaded")];
  console.log(
    `  cold start to DOMContentLoaded (our modules run): ours ${ms(od)}, floor ${ms(fd)}, ` +
      `ours/floor ${(od / fd).toFixed(3)}`,
  );
  const before = (runs) =>
    `navigation ${ms(pick(runs, "navigation"))}, page arrived ${ms(pick(runs, "arrived"))} after`;
  console.log(
    `    from the spawn to the navigation's start, and its page's arrival: ours ${before(o)}; ` +
      `floor ${before(f)}; copy ${before(c)}`,
  );
  // Only our page marks these steps (the bootstrap's performance marks).
  const step = (i) => ms(median(o.map((r) => r.steps[i])));
  console.log(
    `    ours from the page's arrival: script loaded and parsed ${step(0)}, its modules run ` +
      `${step(1)}, studio created ${step(2)}, its first render until the event ${step(3)}`,
  );
  console.log(
    `  first script to first paint: ours ${ms(op)}, floor ${ms(fp)}, copy ${ms(cp)} ` +
      `(ours: all runs ${o.map((r) => r.paint.toFixed(0)).join(", ")} ms)`,
  );
  console.log(
    `  memory, page loaded and painted (PSS, all processes): ours ${mib(om)}, floor ${mib(fm)}, ` +
      `ours - floor ${mib(om - fm)} (goal <= 25 MiB); copy ${mib(cm)}, ` +
      `copy - floor ${mib(cm - fm)}, ours - copy ${mib(om - cm)}`,
  );
  for (const [side, runs] of [
    ["ours", o],
    ["floor", f],
    ["copy", c],
  ]) {
    const last = runs[runs.length - 1].memory;
    console.log(
      `    ${side} by process (RSS/PSS MiB): ` +
        last.processes.map((p) => `${p.name} ${(p.rss / 1024).toFixed(1)}/${(p.pss / 1024).toFixed(1)}`).join(", "),
    );
  }
}

// The page's heap: the sum of the object sizes of a heap snapshot taken
// after a full collection.
async function pageHeapMiB(page) {
  await page.send("Heap.enable", {});
  await page.send("Heap.gc", {}, 30000);
  const reply = await page.send("Heap.snapshot", {}, 60000);
  const snapshot = JSON.parse(reply.result.snapshotData);
  // Nodes are flat: id, size, class, flags (and more in later formats).
  const stride = snapshot.nodeFields?.length ?? 4;
  let bytes = 0;
  for (let i = 1; i < snapshot.nodes.length; i += stride) bytes += snapshot.nodes[i];
  return bytes / 1024 / 1024;
}

// The page's clock ticks in whole milliseconds, so each of the 200 samples
// times ten appends of one event each, one after the other.
const roundTrip = `(async () => {
  const perCall = [];
  let n = 0;
  for (let sample = 0; sample < 200; sample++) {
    const t0 = performance.now();
    for (let k = 0; k < 10; k++) {
      const event = { id: "bench-" + n++, workId: "bench", context: "lettering",
        type: "letter_placed", schemaVersion: 1, at: new Date().toISOString(),
        actor: { kind: "user" }, payload: { n } };
      await window.__quillmar.invoke("quil_events_append", { events: [event] });
    }
    perCall.push((performance.now() - t0) / 10);
  }
  return perCall;
})()`;

const { samples, heap } = await withStarted(ours.binary, ours.args, {}, async ({ page }) => ({
  heap: await pageHeapMiB(page),
  samples: await page.evaluate(roundTrip, 60000),
}));

const stripDir = mkdtempSync(join(tmpdir(), "quillmar-strip-"));
const stripped = join(stripDir, "quillmar");
execFileSync("strip", ["-o", stripped, program]);
const strippedBytes = statSync(stripped).size;
rmSync(stripDir, { recursive: true, force: true });

console.log(`\npage's own JavaScript heap (heap snapshot after a collection): ${mib(heap)}`);
console.log(
  `quil_events_append round trip, median of ${samples.length}: ${median(samples).toFixed(2)} ms ` +
    `(min ${Math.min(...samples).toFixed(2)}, max ${Math.max(...samples).toFixed(2)}; goal < 2 ms)`,
);
console.log(`stripped executable: ${(strippedBytes / 1024).toFixed(0)} KiB`);
