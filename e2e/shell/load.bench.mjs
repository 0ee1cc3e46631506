// Benchmark of loading a large work through the bridge: 30,000 records are
// appended in batches of 1,000, then quil_events_load of all of them is timed
// in the page (median of 7), from the call to the parsed records in hand. The
// native side, the same load without the window, is
// build/bench/src/events_load_benchmark; the goal is within twice that.
//
//   node --experimental-websocket e2e/shell/load.bench.mjs <program>

import { withInspectedRun } from "./inspector.mjs";
import { programEnv, tempTree } from "./webdriver.mjs";

const [program] = process.argv.slice(2);
if (!program) {
  console.error("usage: load.bench.mjs <program>");
  process.exit(2);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Records shaped as the page's lettering decisions, as the native side makes them.
const loadBench = `(async () => {
  for (let batch = 0; batch < 30; batch++) {
    const events = [];
    for (let k = 0; k < 1000; k++) {
      const i = batch * 1000 + k;
      const at = new Date(Date.UTC(2026, 0, 1) + i).toISOString();
      events.push({ id: "bench-load-" + i, workId: "bench-load", context: "lettering",
        type: "letter_placed", schemaVersion: 1, at, actor: { kind: "user" },
        payload: { page: i % 24, label: "p" + (i % 24) + "-" + (i % 7), index: i % 5, kind: "speech",
          from: { x: 0.25, y: 0.5 }, to: { x: 0.3, y: 0.55 } } });
    }
    await window.__quillmar.invoke("quil_events_append", { events });
  }
  const ms = [];
  let count = 0;
  for (let run = 0; run < 7; run++) {
    const t0 = performance.now();
    const records = await window.__quillmar.invoke("quil_events_load", { workId: "bench-load" });
    ms.push(performance.now() - t0);
    count = records.length;
  }
  return { ms, count };
})()`;

const tree = tempTree("load-bench");
const load = await withInspectedRun(
  { binary: program, env: programEnv(tree), url: "quillmar://app/index.html" },
  ({ page }) => page.evaluate(loadBench, 180000),
);
console.log(
  `quil_events_load of ${load.count} records through the bridge, median of ${load.ms.length}: ` +
    `${median(load.ms).toFixed(1)} ms (min ${Math.min(...load.ms).toFixed(1)}, ` +
    `max ${Math.max(...load.ms).toFixed(1)}; goal within 2x of events_load_benchmark)`,
);
