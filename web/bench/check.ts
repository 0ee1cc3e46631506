// Times the page checker on a long synthetic work in Node: a full check of a
// work seen for the first time, warm full checks, re-checks after one
// lettering edit, and the obvious implementation (every sample against every
// panel) on the same work. The heap is collected before each phase.
// bench/check.engines.ts runs the same phases in Chromium and in the
// program's own WebKit.
//
//   npx tsx bench/check.ts

import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { createCheckBench, spread, type Spread } from "./checkBench";

setFlagsFromString("--expose-gc");
const collect = runInNewContext("gc") as () => void;

const ms = (v: number) => `${v.toFixed(2)} ms`;
const describe = (s: Spread) => `median ${ms(s.median)}, p90 ${ms(s.p90)}, worst ${ms(s.worst)}`;

const bench = createCheckBench(200);
collect();
const first = bench.first();
collect();
const warm = spread(bench.warm());
collect();
const recheck = bench.recheck();
const each = spread(recheck.each);
collect();
const reference = bench.reference();

console.log(`synthetic work: ${bench.pages} pages, ${bench.panels} panels (B5), Node ${process.version}`);
console.log(`full checkNemu, first run in this process: ${ms(first)}`);
console.log(`full checkNemu, warm: ${describe(warm)}`);
console.log(`re-check after one lettering edit: ${describe(each)}; mean of the series ${ms(recheck.mean)}`);
console.log(`obvious implementation, same work: ${ms(reference.ms)}`);
console.log(`ratio obvious / full check: ${(reference.ms / warm.median).toFixed(1)}×`);
console.log(`ratio obvious / re-check: ${(reference.ms / each.median).toFixed(0)}×`);
console.log(`reports identical: ${reference.identical ? "yes" : "NO"}`);
if (!reference.identical) process.exitCode = 1;
