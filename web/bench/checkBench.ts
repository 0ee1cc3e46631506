// The page checker's benchmark phases, free of any one engine: Node, Chromium
// and the program's own WebKit run the same code. Each phase is its own call
// so that a runner can collect the heap between phases (not between runs: a
// full collection also throws away some compiled code).

import { checkNemu } from "../core/check";
import { freshCopy, syntheticWork, withLetterEdit } from "../core/check/testing/fixtures";
import { referenceSamplePage } from "../core/check/testing/referenceSampling";
import { checkWorkWith } from "../core/check/work";
import type { Nemu } from "../core/nemu";

export interface Spread {
  median: number;
  p90: number;
  worst: number;
}

export function spread(values: readonly number[]): Spread {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { median: at(0.5), p90: at(0.9), worst: sorted[sorted.length - 1]! };
}

function timed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

const WARM_RUNS = 25;
const RECHECKS = 60;
// The first runs of a series warm the compiler up and are not counted.
const WARM_UP = 5;

export interface CheckBench {
  readonly pages: number;
  readonly panels: number;
  /** The first full check in this engine: it also pays for compiling the checker. */
  first(): number;
  /** Full checks, each on new records so that nothing remembered applies. */
  warm(): number[];
  /**
   * Re-checks after one lettering edit, each on the work checked just before.
   * The edited works are made before the clock runs; `each` holds every
   * re-check on its own, `mean` the whole series timed at once (a clock with
   * whole milliseconds cannot time one re-check).
   */
  recheck(): { each: number[]; mean: number };
  /** The obvious implementation on the same work, and whether both agree. */
  reference(): { ms: number; identical: boolean };
}

export function createCheckBench(pageCount = 200): CheckBench {
  const work = syntheticWork(pageCount);
  return {
    pages: work.pages.length,
    panels: work.pages.reduce((sum, p) => sum + p.panels.length, 0),
    first: () => timed(() => checkNemu(work)),
    warm() {
      const copies = Array.from({ length: WARM_RUNS }, () => freshCopy(work));
      return copies.map((copy) => timed(() => checkNemu(copy))).slice(WARM_UP);
    },
    recheck() {
      const edits = (start: Nemu) => {
        const chain: Nemu[] = [];
        let current = start;
        for (let k = 0; k < RECHECKS; k++) {
          current = withLetterEdit(current, (k * 37) % current.pages.length, `edit ${k}`);
          chain.push(current);
        }
        return chain;
      };
      const one = freshCopy(work);
      checkNemu(one);
      const each = edits(one)
        .map((edited) => timed(() => checkNemu(edited)))
        .slice(WARM_UP);
      const two = freshCopy(work);
      checkNemu(two);
      const series = edits(two);
      const total = timed(() => series.forEach((edited) => checkNemu(edited)));
      return { each, mean: total / series.length };
    },
    reference() {
      const copy = freshCopy(work);
      let found: ReturnType<typeof checkNemu> | undefined;
      const ms = timed(() => {
        found = checkWorkWith(referenceSamplePage, copy);
      });
      // Reports are plain data built in a fixed key order, so equal reports
      // write the same text.
      return { ms, identical: JSON.stringify(checkNemu(freshCopy(work))) === JSON.stringify(found) };
    },
  };
}
