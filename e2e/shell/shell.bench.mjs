// Benchmark of the real program under a display, in one run: cold start to
// the page's first script running, the round trip of one quil_events_append
// through the bridge (median of 200), the stripped executable's size and
// the resident memory of the program's processes with the page loaded.
//
//   node --experimental-websocket e2e/shell/shell.bench.mjs <program>

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { PageInspector } from "./inspector.mjs";
import { childPids, freePort, processName, programEnv, sleep, tempTree } from "./webdriver.mjs";

const [program] = process.argv.slice(2);
if (!program) {
  console.error("usage: shell.bench.mjs <program>");
  process.exit(2);
}

function residentKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(status.match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
}

/** The program and every process below it. */
function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...childPids(all[i]));
  return all;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const PAGE = "quillmar://app/index.html";

/** Proportional set size: shared pages split among the processes using them. */
function proportionalKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(rollup.match(/Pss:\s+(\d+)/)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// An ordinary run, as a user starts it (web process sandbox on); the page is
// reached through the web inspector, which only this benchmark enables.
const tree = tempTree("bench");
const port = await freePort();
const spawnedAt = Date.now();
const child = spawn(program, [], {
  env: programEnv(tree, { WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` }),
  stdio: "ignore",
});
const exited = new Promise((resolve) => child.on("exit", resolve));
try {
  const page = await PageInspector.connect(port, PAGE);
  await page.waitForPage(PAGE);

  // Module scripts run after parsing and before DOMContentLoaded; the start
  // of that event is when the page's first script has run.
  const firstScript = await page.evaluate(`(() => {
    const nav = performance.getEntriesByType("navigation")[0];
    return performance.timeOrigin + nav.domContentLoadedEventStart;
  })()`);
  const startMs = firstScript - spawnedAt;

  // The page's clock ticks in whole milliseconds, so each of the 200 samples
  // times ten appends of one event each, one after the other.
  const samples = await page.evaluate(`(async () => {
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
  })()`, 60000);
  page.close();

  await sleep(1000);
  const processes = processTree(child.pid).map((p) => ({
    name: processName(p),
    rss: residentKiB(p),
    pss: proportionalKiB(p),
  }));
  const sum = (key) => processes.reduce((total, p) => total + p[key], 0) / 1024;

  const stripDir = mkdtempSync(join(tmpdir(), "quillmar-strip-"));
  const stripped = join(stripDir, "quillmar");
  execFileSync("strip", ["-o", stripped, program]);
  const strippedBytes = statSync(stripped).size;
  rmSync(stripDir, { recursive: true, force: true });

  console.log(`cold start to the page's first script: ${startMs.toFixed(0)} ms (goal < 600 ms)`);
  console.log(
    `quil_events_append round trip, median of ${samples.length}: ${median(samples).toFixed(2)} ms ` +
      `(min ${Math.min(...samples).toFixed(2)}, max ${Math.max(...samples).toFixed(2)}; goal < 2 ms)`,
  );
  console.log(`stripped executable: ${(strippedBytes / 1024).toFixed(0)} KiB`);
  console.log(
    `memory with the page loaded: RSS ${sum("rss").toFixed(1)} MiB, PSS ${sum("pss").toFixed(1)} MiB (` +
      processes.map((p) => `${p.name} ${(p.rss / 1024).toFixed(1)}/${(p.pss / 1024).toFixed(1)}`).join(", ") +
      ")",
  );
} finally {
  child.kill("SIGTERM");
  await exited;
}
