// Runs of small upright panels shrinking step by step (a staccato of square
// panels); their members are exempt from the size checks.

import { aspectMm, isUprightQuad, polygonArea, type PaperGeometry, type Polygon } from "./geometry";
import { runAspectTolerance, runMaxArea, runShrinkShare } from "./thresholds";

/** Whether `next` may follow `previous` in a run. */
export function continuesRun(previous: Polygon, next: Polygon, paper: PaperGeometry): boolean {
  const a = aspectMm(previous, paper);
  const b = aspectMm(next, paper);
  if (a === 0 || b === 0 || Math.abs(a - b) / Math.max(a, b) > runAspectTolerance) return false;
  const areaA = polygonArea(previous);
  const areaB = polygonArea(next);
  return areaA > 0 && areaB <= runShrinkShare * areaA;
}

/** Runs of two or more consecutive positions; they never overlap. */
export function findRuns(
  polygons: readonly Polygon[],
  hasBalloons: readonly boolean[],
  paper: PaperGeometry,
): number[][] {
  return findRunsAmong(
    polygons,
    polygons.map((p, i) => !hasBalloons[i] && isUprightQuad(p, paper)),
    paper,
  );
}

/** The runs, given which panels may be in one (upright quads without balloons). */
export function findRunsAmong(
  polygons: readonly Polygon[],
  candidate: readonly boolean[],
  paper: PaperGeometry,
): number[][] {
  const n = polygons.length;
  const runs: number[][] = [];
  let i = 0;
  while (i < n) {
    if (!candidate[i]) {
      i += 1;
      continue;
    }
    const run = [i];
    let j = i + 1;
    while (j < n && candidate[j] && continuesRun(polygons[run[run.length - 1]!]!, polygons[j]!, paper)) {
      run.push(j);
      j += 1;
    }
    if (run.length >= 2 && run.every((k) => polygonArea(polygons[k]!) <= runMaxArea)) {
      runs.push(run);
      i = j;
    } else {
      i += 1;
    }
  }
  return runs;
}
