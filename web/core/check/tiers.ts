// Grouping of panels into tiers (rows read top to bottom) by their vertical overlap.

import { extentOf, type Extent } from "../paper";
import type { Polygon } from "./geometry";
import { tierOverlapShare } from "./thresholds";

export interface TierCell {
  /** Position of the polygon in the list given. */
  readonly index: number;
  readonly y0: number;
  readonly y1: number;
  readonly x0: number;
  readonly x1: number;
}

/** Tiers top to bottom, each the list of its cells in the order they joined. */
export function groupTiers(polygons: readonly Polygon[]): TierCell[][] {
  return groupTiersOf(polygons.map(extentOf));
}

/** The same from the polygons' extremes, for a caller that has them already. */
export function groupTiersOf(extents: readonly Extent[]): TierCell[][] {
  const cells: TierCell[] = [];
  for (let index = 0; index < extents.length; index++) {
    const e = extents[index]!;
    cells.push({ index, y0: e.minY, y1: e.maxY, x0: e.minX, x1: e.maxX });
  }
  // Array.prototype.sort is stable, so equal tops keep their list order.
  cells.sort((a, b) => (a.y0 < b.y0 ? -1 : a.y0 > b.y0 ? 1 : 0));
  const spans: { y0: number; y1: number }[] = [];
  const tiers: TierCell[][] = [];
  for (let c = 0; c < cells.length; c++) {
    const cell = cells[c]!;
    let joined = false;
    for (let t = 0; t < spans.length; t++) {
      const span = spans[t]!;
      const overlap = Math.min(span.y1, cell.y1) - Math.max(span.y0, cell.y0);
      const shorter = Math.min(span.y1 - span.y0, cell.y1 - cell.y0);
      if (overlap > tierOverlapShare * shorter) {
        span.y0 = Math.min(span.y0, cell.y0);
        span.y1 = Math.max(span.y1, cell.y1);
        tiers[t]!.push(cell);
        joined = true;
        break;
      }
    }
    if (!joined) {
      spans.push({ y0: cell.y0, y1: cell.y1 });
      tiers.push([cell]);
    }
  }
  return tiers;
}

/** Number of cells of each tier, top to bottom. */
export function tierShape(polygons: readonly Polygon[]): number[] {
  const tiers = groupTiers(polygons);
  const counts: number[] = [];
  for (let t = 0; t < tiers.length; t++) counts.push(tiers[t]!.length);
  return counts;
}
