// Benchmark of the real program under a display, in one run: cold start to
// the page's first script running, the round trip of one quil_events_append
// through the bridge (median of 200), the stripped executable's size and
// the resident memory of the program's processes with the page loaded.
//
//   node e2e/shell/shell.bench.mjs <program>

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { Driver, childPids, processName, programEnv, tempTree, waitFor } from "./webdriver.mjs";

const [program] = process.argv.slice(2);
if (!program) {
  console.error("usage: shell.bench.mjs <program>");
  process.exit(2);
}

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

/** Wall-clock time (ms since the epoch) at which a process started. */
function processStart(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]);
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  const bootMs = Date.now() - uptime * 1000;
  return bootMs + (startTicks / ticksPerSecond) * 1000;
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

const tree = tempTree("bench");
const driver = await Driver.start(
  programEnv(tree, { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1" }),
);
try {
  const session = await driver.newSession(program);
  const [pid] = driver.programPids();

  // Module scripts run after parsing and before DOMContentLoaded; the start
  // of that event is when the page's first script has run.
  const firstScript = await waitFor(() =>
    session.execute(`
      const nav = performance.getEntriesByType("navigation")[0];
      if (!nav || nav.domContentLoadedEventStart === 0) return null;
      return performance.timeOrigin + nav.domContentLoadedEventStart;`),
  );
  const startMs = firstScript - processStart(pid);

  const rounds = await session.executeAsync(`
    const times = [];
    for (let i = 0; i < 200; i++) {
      const event = { id: "bench-" + i, workId: "bench", context: "lettering", type: "letter_placed",
        schemaVersion: 1, at: new Date().toISOString(), actor: { kind: "user" }, payload: { i } };
      const t0 = performance.now();
      await window.__quillmar.invoke("quil_events_append", { events: [event] });
      times.push(performance.now() - t0);
    }
    return times;`);

  await new Promise((resolve) => setTimeout(resolve, 1000));
  const processes = processTree(pid).map((p) => ({ name: processName(p), kib: residentKiB(p) }));
  const totalKiB = processes.reduce((sum, p) => sum + p.kib, 0);

  const stripped = join(mkdtempSync(join(tmpdir(), "quillmar-strip-")), "quillmar");
  execFileSync("strip", ["-o", stripped, program]);

  console.log(`cold start to the page's first script: ${startMs.toFixed(0)} ms (goal < 600 ms)`);
  console.log(
    `quil_events_append round trip, median of ${rounds.length}: ${median(rounds).toFixed(3)} ms ` +
      `(min ${Math.min(...rounds).toFixed(3)}, max ${Math.max(...rounds).toFixed(3)}; goal < 2 ms)`,
  );
  console.log(`stripped executable: ${(statSync(stripped).size / 1024).toFixed(0)} KiB`);
  console.log(
    `resident memory with the page loaded: ${(totalKiB / 1024).toFixed(1)} MiB (` +
      processes.map((p) => `${p.name} ${(p.kib / 1024).toFixed(1)}`).join(", ") +
      ")",
  );
  await session.close();
} finally {
  driver.stop();
}
