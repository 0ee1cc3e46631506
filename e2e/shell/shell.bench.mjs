// Benchmark of the real program under a display, against its floor: a bare
// GTK window with a web view, the same asset scheme and a tiny page
// (bare_window_probe). Ours and the floor are started in turns, several
// rounds, once with the drawing the program picks by itself and once with
// GTK's GL renderer asked for (GSK_RENDERER=gl; the web view then keeps its
// own default). Each start gives:
//   - cold start to the page's first script (spawn to the navigation's
//     domContentLoadedEventStart: module scripts run just before it);
//   - first script to first paint (the page's first-contentful-paint);
//   - memory with the page loaded and painted (PSS of all processes, and RSS).
// Then, in one more start of ours: the round trip of one quil_events_append
// through the bridge (median of 200), the page's own JavaScript heap (a heap
// snapshot through the inspector) and the stripped executable's size.
//
//   node --experimental-websocket e2e/shell/shell.bench.mjs <program> <probe> [rounds]

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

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
  return withInspectedRun(
    { binary, args: args(tree), env: programEnv(tree, extraEnv), url: PAGE },
    measure,
  );
}

/** Start, first paint and memory of one cold start. */
async function startFigures({ page, child, spawnedAt }) {
  const firstScript = await page.evaluate(`(() => {
    const nav = performance.getEntriesByType("navigation")[0];
    return performance.timeOrigin + nav.domContentLoadedEventStart;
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
    paint: paint === null ? NaN : paint - firstScript,
    memory: memoryOf(child.pid),
  };
}

const ours = { binary: program, args: () => [] };
const floor = { binary: probe, args: (tree) => [join(tree.root, "probe-profile")] };
const modes = [
  { name: "drawing the program picks", env: {} },
  { name: "GL renderer asked for (GSK_RENDERER=gl)", env: { GSK_RENDERER: "gl" } },
];

const results = modes.map(() => ({ ours: [], floor: [] }));
for (let round = 0; round < rounds; round++) {
  for (const [m, mode] of modes.entries()) {
    // Alternate which goes first, so a busy moment does not favour one side.
    const order = round % 2 ? ["floor", "ours"] : ["ours", "floor"];
    for (const side of order) {
      const target = side === "ours" ? ours : floor;
      results[m][side].push(await withStarted(target.binary, target.args, mode.env, startFigures));
    }
  }
}

const ms = (v) => `${v.toFixed(0)} ms`;
const mib = (v) => `${v.toFixed(1)} MiB`;
for (const [m, mode] of modes.entries()) {
  const { ours: o, floor: f } = results[m];
  const pick = (runs, key) => median(runs.map((r) => (key === "pss" ? r.memory.pss : r[key])));
  const [os, fs] = [pick(o, "start"), pick(f, "start")];
  const [op, fp] = [pick(o, "paint"), pick(f, "paint")];
  const [om, fm] = [pick(o, "pss"), pick(f, "pss")];
  console.log(`\n${mode.name} (medians of ${rounds} cold starts each, turns alternated):`);
  console.log(
    `  cold start to the page's first script: ours ${ms(os)}, floor ${ms(fs)}, ` +
      `ours/floor ${(os / fs).toFixed(3)} (goal <= 1.05)`,
  );
  console.log(
    `  first script to first paint: ours ${ms(op)}, floor ${ms(fp)} ` +
      `(ours: all runs ${o.map((r) => r.paint.toFixed(0)).join(", ")} ms)`,
  );
  console.log(
    `  memory, page loaded and painted (PSS, all processes): ours ${mib(om)}, floor ${mib(fm)}, ` +
      `ours - floor ${mib(om - fm)} (goal <= 25 MiB)`,
  );
  const last = o[o.length - 1].memory;
  console.log(
    "    ours by process (RSS/PSS MiB): " +
      last.processes
        .map((p) => `${p.name} ${(p.rss / 1024).toFixed(1)}/${(p.pss / 1024).toFixed(1)}`)
        .join(", "),
  );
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
