// Benchmark of loading a large work through the bridge, beside its native
// side and its floor, in one run: 30,000 records are appended in batches of
// 1,000, then quil_events_load of all of them is timed in the page (median of
// 7), from the call to the parsed records in hand. Printed beside it:
// - the native load, the same command without the window
//   (events_load_benchmark, next to the program), and the ratio to it;
// - the floor of any way into the page: the native load plus the page's own
//   JSON.parse of the same text (median of 7, in the same page);
// - a small call's round trip (plugin:app|version), median of 7 means of 50.
//
//   node --experimental-websocket e2e/shell/load.bench.mjs <program>

import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";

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
const ms = (value) => `${value.toFixed(1)} ms`;

const nativeBench = join(dirname(program), "events_load_benchmark");
const nativeLine = execFileSync(nativeBench, { encoding: "utf8" }).trim();
const nativeMs = Number(nativeLine.match(/median of \d+: ([\d.]+) ms/)?.[1]);
if (!Number.isFinite(nativeMs)) {
  console.error(`load.bench: no median in the native benchmark's line: ${nativeLine}`);
  process.exit(1);
}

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
  const load = [];
  let records = [];
  for (let run = 0; run < 7; run++) {
    const t0 = performance.now();
    records = await window.__quillmar.invoke("quil_events_load", { workId: "bench-load" });
    load.push(performance.now() - t0);
  }
  // The same text the shell sent (keys keep their order), parsed alone.
  const text = JSON.stringify(records);
  const parse = [];
  for (let run = 0; run < 7; run++) {
    const t0 = performance.now();
    JSON.parse(text);
    parse.push(performance.now() - t0);
  }
  // The page's clock is coarse; each figure is the mean of 50 calls in a row.
  const small = [];
  for (let run = 0; run < 7; run++) {
    const t0 = performance.now();
    for (let call = 0; call < 50; call++) await window.__quillmar.invoke("plugin:app|version", {});
    small.push((performance.now() - t0) / 50);
  }
  return { load, parse, small, count: records.length, bytes: text.length };
})()`;

const tree = tempTree("load-bench");
const run = await withInspectedRun(
  { binary: program, env: programEnv(tree), url: "quillmar://app/index.html" },
  ({ page }) => page.evaluate(loadBench, 180000),
);
const loadMs = median(run.load);
const parseMs = median(run.parse);
const floorMs = nativeMs + parseMs;
console.log(nativeLine);
console.log(
  `quil_events_load of ${run.count} records (${(run.bytes / (1024 * 1024)).toFixed(1)} MiB) through the bridge, ` +
    `median of ${run.load.length}: ${ms(loadMs)} (min ${ms(Math.min(...run.load))}, max ${ms(Math.max(...run.load))}); ` +
    `${(loadMs / nativeMs).toFixed(2)}x the native load (goal within 2x)`,
);
console.log(
  `floor: the page's JSON.parse of the same text, median of ${run.parse.length}: ${ms(parseMs)}; ` +
    `native load + parse: ${ms(floorMs)} (${(floorMs / nativeMs).toFixed(2)}x the native load); ` +
    `through the bridge ${(loadMs / floorMs).toFixed(2)}x the floor`,
);
console.log(
  `a small call's round trip (plugin:app|version), median of ${run.small.length} means of 50: ` +
    `${median(run.small).toFixed(2)} ms`,
);
