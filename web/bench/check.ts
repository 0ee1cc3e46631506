// Times the page checker on a long synthetic work: a full check of a work
// seen for the first time, a re-check after one lettering edit, and the
// obvious implementation (every sample against every panel) on the same work.
// The heap is collected before each phase (not before each run: a full
// collection also throws away some compiled code).
//
//   npx tsx bench/check.ts

import { isDeepStrictEqual } from "node:util";
import { performance } from "node:perf_hooks";
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { checkNemu } from "../core/check";
import { freshCopy, syntheticWork, withLetterEdit } from "../core/check/testing/fixtures";
import { referenceSamplePage } from "../core/check/testing/referenceSampling";
import { checkWorkWith } from "../core/check/work";
import type { Nemu } from "../core/nemu";

setFlagsFromString("--expose-gc");
const collect = runInNewContext("gc") as () => void;

function timed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

function summary(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${ms(at(0.5))}, p90 ${ms(at(0.9))}, worst ${ms(sorted[sorted.length - 1]!)}`;
}

const ms = (v: number) => `${v.toFixed(2)} ms`;

const work = syntheticWork(200);
const panelCount = work.pages.reduce((sum, p) => sum + p.panels.length, 0);

// The first full check in the process also pays for compiling the checker.
collect();
const coldFull = timed(() => checkNemu(work));

// Full checks, each on new records so that nothing remembered applies; the
// first five warm the compiler up and are not counted.
const copies = Array.from({ length: 25 }, () => freshCopy(work));
collect();
const warmFull = copies.map((copy) => timed(() => checkNemu(copy))).slice(5);
copies.length = 0;

// Re-checks after one lettering edit, each on a work checked just before.
let current: Nemu = freshCopy(work);
checkNemu(current);
const recheckTimes: number[] = [];
collect();
for (let k = 0; k < 60; k++) {
  current = withLetterEdit(current, (k * 37) % current.pages.length, `edit ${k}`);
  const edited = current;
  recheckTimes.push(timed(() => checkNemu(edited)));
}
const warmRecheck = recheckTimes.slice(5);

// The obvious implementation on the same work, and whether both agree.
const referenceCopy = freshCopy(work);
collect();
let reference: ReturnType<typeof checkNemu> | undefined;
const referenceTime = timed(() => {
  reference = checkWorkWith(referenceSamplePage, referenceCopy);
});
const identical = isDeepStrictEqual(checkNemu(freshCopy(work)), reference);
const fullMedian = [...warmFull].sort((a, b) => a - b)[Math.floor(warmFull.length / 2)]!;
const recheckMedian = [...warmRecheck].sort((a, b) => a - b)[Math.floor(warmRecheck.length / 2)]!;

console.log(`synthetic work: ${work.pages.length} pages, ${panelCount} panels (B5), Node ${process.version}`);
console.log(`full checkNemu, first run in this process: ${ms(coldFull)}`);
console.log(`full checkNemu, warm: ${summary(warmFull)}`);
console.log(`re-check after one lettering edit: ${summary(warmRecheck)}`);
console.log(`obvious implementation, same work: ${ms(referenceTime)}`);
console.log(`ratio obvious / full check: ${(referenceTime / fullMedian).toFixed(1)}×`);
console.log(`ratio obvious / re-check: ${(referenceTime / recheckMedian).toFixed(0)}×`);
console.log(`reports identical: ${identical ? "yes" : "NO"}`);
if (!identical) process.exitCode = 1;
