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

/** Vertical cuts lined up across tiers, counted in pairs. */
export const verticalCutsStaggered: PageRule = ({ extents }, issues) => {
  const cuts = groupTiersOf(extents).map((tier) =>
    tier
      .map((cell) => cell.x0)
      .sort((a, b) => a - b)
      .slice(1),
  );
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
let boxes = new Float64Array(64);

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
  // Each panel's extremes widened by the window twice over, worked out once.
  if (4 * extents.length > boxes.length) boxes = new Float64Array(8 * extents.length);
  for (let i = 0; i < extents.length; i++) {
    const e = extents[i]!;
    boxes[4 * i] = e.minX - 2 * wx;
    boxes[4 * i + 1] = e.maxX + 2 * wx;
    boxes[4 * i + 2] = e.minY - 2 * wy;
    boxes[4 * i + 3] = e.maxY + 2 * wy;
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
      let corners = 0;
      for (let i = 0; i < polys.length; i++) {
        // A panel whose extremes lie well away from the point has no corner near it.
        if (x < boxes[4 * i]! || x > boxes[4 * i + 1]! || y < boxes[4 * i + 2]! || y > boxes[4 * i + 3]!) continue;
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
