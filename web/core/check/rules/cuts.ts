// Rules on where the cuts between panels meet and line up.

import type { Extent } from "../../paper";
import { junctionWindow, roundHalfEven2, type PaperGeometry, type Polygon } from "../geometry";
import { groupTiersOf } from "../tiers";
import { alignedCutDistance, junctionEdgeMargin, maxJunctionCorners } from "../thresholds";
import type { PageRule } from "./rule";

/** Many panel corners meeting near one point. */
export const junctionNotCrowded: PageRule = ({ polys, extents, paper }, issues) => {
  const crowded = crowdedJunction(polys, extents, paper);
  if (crowded) issues.push({ code: "junction-crowded", at: crowded.at, corners: crowded.corners });
};

const increasing = (a: number, b: number) => a - b;

/** Vertical cuts lined up across tiers, counted in pairs. */
export const verticalCutsStaggered: PageRule = ({ extents }, issues) => {
  // Each tier's left edges in increasing order, less the leftmost.
  const tiers = groupTiersOf(extents);
  const cuts: number[][] = [];
  for (let t = 0; t < tiers.length; t++) {
    const lefts: number[] = [];
    for (const cell of tiers[t]!) lefts.push(cell.x0);
    cuts.push(lefts.sort(increasing).slice(1));
  }
  let pairs = 0;
  for (let i = 0; i < cuts.length; i++) {
    for (let j = i + 1; j < cuts.length; j++) {
      const upper = cuts[i]!;
      const lower = cuts[j]!;
      for (let a = 0; a < upper.length; a++) {
        for (let b = 0; b < lower.length; b++) if (Math.abs(upper[a]! - lower[b]!) < alignedCutDistance) pairs++;
      }
    }
  }
  if (pairs > 0) issues.push({ code: "vcuts-aligned", pairs });
};

/** crowdedJunction's buffer, kept from page to page. */
let cells = new Int32Array(64);

const lowestCell = -2147483648;
const highestCell = 2147483647;

/**
 * The cell, of size 1/scale, that v lies in, clamped to what the buffer
 * holds; `notANumber` for a value that is not one. Non-decreasing in v, so a
 * point in a lower cell than a bound lies below it and one in a higher cell
 * above it.
 */
function cellOf(v: number, scale: number, notANumber: number): number {
  const t = v * scale;
  if (Number.isNaN(t)) return notANumber;
  if (t < -2e9) return lowestCell;
  return t <= 2e9 ? Math.floor(t) : highestCell;
}

/** The first rounded corner point around which more than the allowed panels meet. */
function crowdedJunction(
  polys: readonly Polygon[],
  extents: readonly Extent[],
  paper: PaperGeometry,
): { at: readonly [number, number]; corners: number } | null {
  const near = junctionWindow(paper);
  const wx = near.x;
  const wy = near.y;
  const low = junctionEdgeMargin;
  const high = 1 - junctionEdgeMargin;
  // Each panel's extremes widened by the window twice over, as cells of the
  // window's size: a point whose cell lies outside a panel's cells also lies
  // outside its widened extremes, and the others are tested against the
  // vertices themselves. Whole numbers, unlike fractions, cost the engine no
  // allocation before it has optimised this. A bound that is not a number
  // rejects nothing, as the comparison with it would not.
  const sx = 1 / wx;
  const sy = 1 / wy;
  if (4 * extents.length > cells.length) cells = new Int32Array(8 * extents.length);
  for (let i = 0; i < extents.length; i++) {
    const e = extents[i]!;
    cells[4 * i] = cellOf(e.minX - 2 * wx, sx, lowestCell);
    cells[4 * i + 1] = cellOf(e.maxX + 2 * wx, sx, highestCell);
    cells[4 * i + 2] = cellOf(e.minY - 2 * wy, sy, lowestCell);
    cells[4 * i + 3] = cellOf(e.maxY + 2 * wy, sy, highestCell);
  }
  // Rounded corner points in panel and vertex order. A point met again counts
  // the same corners as when first met, when it did not crowd (or the search
  // would have ended), so repeats need not be dropped to give the first hit.
  for (let p = 0; p < polys.length; p++) {
    const points = polys[p]!;
    for (let k = 0; k < points.length; k++) {
      const x = roundHalfEven2(points[k]![0]);
      const y = roundHalfEven2(points[k]![1]);
      if (!(low < x && x < high && low < y && y < high)) continue;
      const cx = cellOf(x, sx, 0);
      const cy = cellOf(y, sy, 0);
      let corners = 0;
      for (let i = 0; i < polys.length; i++) {
        // A panel whose extremes lie well away from the point has no corner near it.
        if (cx < cells[4 * i]! || cx > cells[4 * i + 1]! || cy < cells[4 * i + 2]! || cy > cells[4 * i + 3]!) continue;
        const poly = polys[i]!;
        for (let v = 0; v < poly.length; v++) {
          if (Math.abs(poly[v]![0] - x) < wx && Math.abs(poly[v]![1] - y) < wy) {
            corners++;
            break;
          }
        }
      }
      if (corners > maxJunctionCorners) return { at: [x, y], corners };
    }
  }
  return null;
}
