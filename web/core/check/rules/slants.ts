// Rules on slanted edges: how many panels have one, whether each is a cut
// shared with a neighbour, and that tier borders stay level.

import type { TiltEntry } from "../issues";
import { lineThrough, linesShared, type Point, type Polygon } from "../geometry";
import { maxDeformPerPage, slantMinTilt } from "../thresholds";
import type { PageRule } from "./rule";

export const deformedCount: PageRule = ({ deform }, issues) => {
  if (deform > maxDeformPerPage) issues.push({ code: "deform-too-many", deform });
};

// cos 7° = 0.9925, well short of parallelMinDot (0.995, about 5.7°), so
// rounding cannot carry a pair this far apart over it.
const notParallelTilt = 7;
// Within this many page sizes an edge's tilt and its line are worked out to
// within far less than that margin; beyond it, or where a coordinate is not
// finite, the two may disagree (a line that is not a number still passes the
// parallel test), so such edges are always compared.
const tameExtent = 16;

function isTame(poly: Polygon): boolean {
  for (let k = 0; k < poly.length; k++) {
    const x = poly[k]![0];
    const y = poly[k]![1];
    if (!(Math.abs(x) <= tameExtent && Math.abs(y) <= tameExtent)) return false;
  }
  return true;
}

/** A panel's first slanted edge must lie on the line of some edge of another panel. */
export const slantsShared: PageRule = ({ deform, polys, tilts, labels, paper }, issues) => {
  if (deform === 0) return;
  const n = polys.length;
  // Edge k of a polygon runs from vertex k to the next.
  const after = (poly: Polygon, k: number): Point => poly[k + 1 === poly.length ? 0 : k + 1]!;
  const lines: (readonly [number, number, number])[][] = [];
  for (let i = 0; i < n; i++) {
    const poly = polys[i]!;
    const own: (readonly [number, number, number])[] = [];
    for (let k = 0; k < poly.length; k++) own.push(lineThrough(poly[k]!, after(poly, k), paper));
    lines.push(own);
  }
  const tame: boolean[] = [];
  for (let i = 0; i < n; i++) tame.push(isTame(polys[i]!));
  const shared = (i: number, k: number): boolean => {
    const own = polys[i]!;
    const line = lines[i]![k]!;
    const tilt = tilts[i]![k]!;
    for (let j = 0; j < n; j++) {
      if (j === i) continue;
      const theirs = polys[j]!;
      const theirTilts = tilts[j]!;
      const skippable = tame[i]! && tame[j]!;
      for (let l = 0; l < theirs.length; l++) {
        // Two lines are at least as far apart in angle as their tilts, and
        // lines further apart than notParallelTilt fail the parallel test.
        if (skippable && Math.abs(theirTilts[l]! - tilt) > notParallelTilt) continue;
        if (linesShared(own[k]!, after(own, k), line, theirs[l]!, after(theirs, l), lines[j]![l]!, paper)) return true;
      }
    }
    return false;
  };
  const unshared: TiltEntry[] = [];
  for (let i = 0; i < n; i++) {
    const own = tilts[i]!;
    for (let k = 0; k < own.length; k++) {
      if (own[k]! >= slantMinTilt && !shared(i, k)) {
        unshared.push({ panel: labels[i]!, tilt: own[k]! });
        break;
      }
    }
  }
  if (unshared.length > 0) issues.push({ code: "tilt-not-shared", tilts: unshared });
};

/** A mostly level edge (a tier border) that is slanted, reported once per page. */
export const tierBorderLevel: PageRule = ({ polys, tilts, paper }, issues) => {
  const [W, H] = paper.trimMm;
  for (let i = 0; i < polys.length; i++) {
    const poly = polys[i]!;
    for (let k = 0; k < poly.length; k++) {
      const a = poly[k]!;
      const b = poly[k + 1 === poly.length ? 0 : k + 1]!;
      if (Math.abs(b[0] - a[0]) * W > Math.abs(b[1] - a[1]) * H && tilts[i]![k]! >= slantMinTilt) {
        issues.push({ code: "tier-border-tilted" });
        return;
      }
    }
  }
};
