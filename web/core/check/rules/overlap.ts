// Rules on panels lying on one another: the stacking order and how much of
// each panel still shows.

import type { CoveredSeverity } from "../issues";
import {
  goneBelowShare,
  maxCoveredPanels,
  minVisibleShare,
  mostlyGoneBelowShare,
  stackMinOverlap,
} from "../thresholds";
import type { PageRule } from "./rule";

/** How much of a covered panel is hidden, from the share of it that shows. */
export function coveredSeverity(visible: number): CoveredSeverity {
  if (visible < goneBelowShare) return "gone";
  if (visible < mostlyGoneBelowShare) return "mostly";
  return "partly";
}

function overlap(lo1: number, hi1: number, lo2: number, hi2: number): number {
  return Math.min(hi1, hi2) - Math.max(lo1, lo2);
}

/** A later panel lying on an earlier one it overlaps. */
export const stackingOrder: PageRule = ({ extents, ranks, labels }, issues) => {
  const n = extents.length;
  for (let i = 0; i < n; i++) {
    const a = extents[i]!;
    for (let j = i + 1; j < n; j++) {
      const b = extents[j]!;
      if (
        ranks[j]! > ranks[i]! &&
        overlap(a.minX, a.maxX, b.minX, b.maxX) > stackMinOverlap &&
        overlap(a.minY, a.maxY, b.minY, b.maxY) > stackMinOverlap
      ) {
        issues.push({ code: "stacking-order", lower: labels[i]!, upper: labels[j]! });
      }
    }
  }
};

export const visibility: PageRule = ({ sampled, labels }, issues) => {
  let covered = 0;
  for (let i = 0; i < labels.length; i++) {
    const inside = sampled.inside[i]!;
    if (inside === 0) {
      issues.push({ code: "panel-absent", panel: labels[i]! });
      continue;
    }
    const visible = sampled.top[i]! / inside;
    if (visible < minVisibleShare) {
      issues.push({
        code: "panel-covered",
        panel: labels[i]!,
        hidden: 1 - visible,
        severity: coveredSeverity(visible),
      });
      covered++;
    }
  }
  if (covered > maxCoveredPanels) issues.push({ code: "covered-panels-many", covered });
};
