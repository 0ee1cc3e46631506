// The page check: one page measured against the layout rules, giving its
// issues in a fixed order and its metrics. The page is only read.

import { gutterSide } from "../layout";
import { isWideCamera, type Direction, type NemuPage, type Panel } from "../nemu";
import { extentOf, type Extent } from "../paper";
import {
  bleedsOf,
  clippedSizeMmOf,
  clippedWidthShareOf,
  edgeLine,
  edgeTilt,
  junctionWindow,
  polygonEdges,
  roundHalfEven2,
  sharesLineWith,
  vertexMean,
  type PaperGeometry,
  type Polygon,
} from "./geometry";
import type { CoveredSeverity, PageIssue, PageMetrics, PageReport, TiltEntry } from "./issues";
import { findRunsAmong } from "./runs";
import { inPlate, samplePage, type SamplingPass } from "./sampling";
import { hasFourNumbers, layerRect, shotCamera } from "./shotCamera";
import { stackRanks } from "./stacking";
import { groupTiers } from "./tiers";
import {
  alignedCutDistance,
  fullWidthShare,
  goneBelowShare,
  junctionEdgeMargin,
  layerTolerance,
  maxCoverage,
  maxCoveredPanels,
  maxDeformPerPage,
  maxFullWidthRun,
  maxJunctionCorners,
  minAreaRatio,
  minBalloonPanelHeightMm,
  minCoverage,
  minPanelHeightMm,
  minVisibleShare,
  mostlyGoneBelowShare,
  panelsMax,
  panelsMin,
  readingBackAcross,
  readingBackUp,
  shotMinWidthMm,
  slantMinTilt,
  stackMinOverlap,
  tiltedEdgeMax,
  tiltedEdgeMin,
  type ShotWidthTable,
} from "./thresholds";

/** What the page check reads of a page. */
export type CheckedPage = Pick<NemuPage, "page" | "panels">;

/** The metrics of a page without panels. */
export const zeroMetrics: PageMetrics = Object.freeze({
  panels: 0,
  tilted: 0,
  bleed: 0,
  ratio: 0,
  cov: 0,
  fullrun: 0,
  deform: 0,
  layers: 0,
  runs: Object.freeze([]) as readonly number[],
});

/** How much of a covered panel is hidden, from the share of it that shows. */
export function coveredSeverity(visible: number): CoveredSeverity {
  if (visible < goneBelowShare) return "gone";
  if (visible < mostlyGoneBelowShare) return "mostly";
  return "partly";
}

function hasBalloon(panel: Panel): boolean {
  return (panel.balloons?.length ?? 0) > 0;
}

function isWholePanelRect(rect: readonly number[]): boolean {
  return rect.length === 4 && rect[0] === 0 && rect[1] === 0 && rect[2] === 1 && rect[3] === 1;
}

function overlap(lo1: number, hi1: number, lo2: number, hi2: number): number {
  return Math.min(hi1, hi2) - Math.max(lo1, lo2);
}

export function checkPage(
  page: CheckedPage,
  direction: Direction,
  paper: PaperGeometry,
  shotTable: ShotWidthTable = shotMinWidthMm,
): PageReport {
  return checkPageWith(samplePage, page, direction, paper, shotTable);
}

/** The page check with the sampling pass given (the reference pass stands in for it in tests). */
export function checkPageWith(
  sampling: SamplingPass,
  page: CheckedPage,
  direction: Direction,
  paper: PaperGeometry,
  shotTable: ShotWidthTable = shotMinWidthMm,
): PageReport {
  const [W, H] = paper.trimMm;
  const panels = page.panels.filter((p) => !p.isVoid);
  const voids = page.panels.filter((p) => p.isVoid).map((p) => p.poly);
  const n = panels.length;
  if (n === 0) return { page: page.page, issues: [], metrics: zeroMetrics };

  const issues: PageIssue[] = [];
  const polys: Polygon[] = panels.map((p) => p.poly);
  const extents = polys.map(extentOf);
  const labels = panels.map((p) => p.label);
  const withBalloon = panels.map(hasBalloon);
  // Each edge's tilt is measured once (edge k runs from vertex k to the next); every step reads it from here.
  const tilts = polys.map((poly) => edgeTiltsInOrder(poly, paper));

  // 1. Count.
  if (n === 1) issues.push({ code: "single-panel" });
  else if (n < panelsMin) issues.push({ code: "panels-too-few", panels: n });
  else if (n > panelsMax) issues.push({ code: "panels-too-many", panels: n });

  // 2. Full-width run.
  let fullrun = 0;
  let streak = 0;
  for (const extent of extents) {
    streak = clippedWidthShareOf(extent) >= fullWidthShare ? streak + 1 : 0;
    if (streak > fullrun) fullrun = streak;
  }
  if (fullrun > maxFullWidthRun) issues.push({ code: "fullwidth-run", run: fullrun });

  // 3. Stacking order: a later panel lying on an earlier one it overlaps.
  const ranks = stackRanks(panels);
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

  // 4. Coverage of the plate.
  const sampled = sampling(polys, ranks, voids, paper);
  const coverage = sampled.live === 0 ? 0 : sampled.covered / sampled.live;
  if (coverage < minCoverage) issues.push({ code: "coverage-low", coverage });
  else if (coverage > maxCoverage) issues.push({ code: "coverage-high", coverage });

  // 5. Visibility of each panel.
  let covered = 0;
  for (let i = 0; i < n; i++) {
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

  // 6. Runs of small square panels are exempt from the size checks.
  // Candidates are upright quads (a degenerate edge's tilt of 0 passes, as when it is left out).
  const candidates = polys.map(
    (poly, i) => !withBalloon[i] && poly.length === 4 && tilts[i]!.every((t) => t < slantMinTilt),
  );
  const runs = findRunsAmong(polys, candidates, paper);
  const exempt = new Set<number>(runs.flat());
  const sizes = extents.map((e) => clippedSizeMmOf(e, paper));

  // 7. Heights.
  for (let i = 0; i < n; i++) {
    if (exempt.has(i)) continue;
    const heightMm = sizes[i]![1];
    if (heightMm < minPanelHeightMm) issues.push({ code: "panel-too-short", panel: labels[i]!, heightMm });
    else if (withBalloon[i] && heightMm < minBalloonPanelHeightMm) {
      issues.push({ code: "panel-too-short-for-balloon", panel: labels[i]!, heightMm });
    }
  }

  // 8. Widths against the shot.
  for (let i = 0; i < n; i++) {
    if (exempt.has(i)) continue;
    const camera = shotCamera(panels[i]!);
    if (!camera) continue;
    const needMm = shotTable[camera.shot];
    if (needMm === undefined) continue;
    const widthMm = sizes[i]![0];
    if (widthMm < needMm) {
      issues.push({
        code: "shot-too-narrow",
        panel: labels[i]!,
        widthMm,
        needMm,
        shot: camera.shot,
        angle: camera.angle,
      });
    }
  }

  // 9. Deformed panels.
  const deform = tilts.filter((own) => own.some((t) => t >= slantMinTilt)).length;
  if (deform > maxDeformPerPage) issues.push({ code: "deform-too-many", deform });

  // 10. Slanted edges must be cuts shared with a neighbour.
  const unshared: TiltEntry[] = [];
  if (deform > 0) {
    const edges = polys.map(polygonEdges);
    const lines = edges.map((own) => own.map((edge) => edgeLine(edge, paper)));
    // Whether some edge of another panel lies on this edge's line.
    const shared = (i: number, k: number): boolean => {
      const edge = edges[i]![k]!;
      const line = lines[i]![k]!;
      for (let j = 0; j < n; j++) {
        if (j === i) continue;
        const theirs = edges[j]!;
        for (let l = 0; l < theirs.length; l++) {
          if (sharesLineWith(edge, line, theirs[l]!, lines[j]![l]!, paper)) return true;
        }
      }
      return false;
    };
    for (let i = 0; i < n; i++) {
      const own = tilts[i]!;
      for (let k = 0; k < own.length; k++) {
        if (own[k]! >= slantMinTilt && !shared(i, k)) {
          unshared.push({ panel: labels[i]!, tilt: own[k]! });
          break;
        }
      }
    }
  }
  if (unshared.length > 0) issues.push({ code: "tilt-not-shared", tilts: unshared });

  // 11. Frameless panels belong next to a run.
  const runNeighbours = new Set<number>();
  for (const run of runs) {
    const first = run[0]!;
    const last = run[run.length - 1]!;
    if (first - 1 >= 0) runNeighbours.add(first - 1);
    if (last + 1 < n) runNeighbours.add(last + 1);
  }
  for (let i = 0; i < n; i++) {
    if (panels[i]!.frame === "none" && !runNeighbours.has(i))
      issues.push({ code: "frameless-alone", panel: labels[i]! });
  }

  // 12. Layers.
  let layerCount = 0;
  for (let i = 0; i < n; i++) {
    const panel = panels[i]!;
    const rects = (panel.layers ?? []).map(layerRect);
    if (panel.frame === "none" && rects.some((rect) => !isWholePanelRect(rect))) {
      issues.push({ code: "frameless-with-layers", panel: labels[i]! });
    }
    rects.forEach((rect, index) => {
      layerCount++;
      if (!hasFourNumbers(rect) || rect[2] <= 0 || rect[3] <= 0) {
        issues.push({ code: "layer-rect-invalid", panel: labels[i]!, index, rect });
        return;
      }
      const x = rect[0];
      const y = rect[1];
      if (Math.min(x, y) < -layerTolerance || x + rect[2] > 1 + layerTolerance || y + rect[3] > 1 + layerTolerance) {
        issues.push({ code: "layer-out-of-panel", panel: labels[i]!, index, rect });
      }
    });
  }

  // 13. Balloons of bleeding panels must stay inside the plate.
  const bleeding = extents.map(bleedsOf);
  for (let i = 0; i < n; i++) {
    if (!bleeding[i]) continue;
    const e = extents[i]!;
    const width = e.maxX - e.minX;
    const height = e.maxY - e.minY;
    for (const balloon of panels[i]!.balloons ?? []) {
      const x = e.minX + balloon.at[0] * width;
      const y = e.minY + balloon.at[1] * height;
      if (!inPlate(x, y, paper)) {
        issues.push({ code: "bleed-balloon-outside", panel: labels[i]!, text: balloon.text });
        break;
      }
    }
  }

  // 14. Bleeding into the gutter.
  const side = gutterSide(page.page, direction);
  for (let i = 0; i < n; i++) {
    if (!bleeding[i]) continue;
    const e = extents[i]!;
    if ((side === "left" && e.minX < 0) || (side === "right" && e.maxX > 1)) {
      issues.push({ code: "bleed-to-gutter", panel: labels[i]!, side });
    }
  }

  // 15. Crowded junction: many panel corners meeting near one point.
  const crowded = crowdedJunction(polys, extents, paper);
  if (crowded) issues.push({ code: "junction-crowded", at: crowded.at, corners: crowded.corners });

  // 16. Tilted tier border.
  tierBorder: for (let i = 0; i < n; i++) {
    const poly = polys[i]!;
    for (let k = 0; k < poly.length; k++) {
      const a = poly[k]!;
      const b = poly[k + 1 === poly.length ? 0 : k + 1]!;
      if (Math.abs(b[0] - a[0]) * W > Math.abs(b[1] - a[1]) * H && tilts[i]![k]! >= slantMinTilt) {
        issues.push({ code: "tier-border-tilted" });
        break tierBorder;
      }
    }
  }

  // 17. Vertical cuts lined up across tiers.
  const cuts = groupTiers(polys).map((tier) =>
    tier
      .map((cell) => cell.x0)
      .sort((a, b) => a - b)
      .slice(1),
  );
  let pairs = 0;
  for (let i = 0; i < cuts.length; i++) {
    for (let j = i + 1; j < cuts.length; j++) {
      for (const a of cuts[i]!) {
        for (const b of cuts[j]!) if (Math.abs(a - b) < alignedCutDistance) pairs++;
      }
    }
  }
  if (pairs > 0) issues.push({ code: "vcuts-aligned", pairs });

  // 18. Balloons need a reserved area in the art.
  for (let i = 0; i < n; i++) {
    if (withBalloon[i] && (panels[i]!.reserve?.length ?? 0) === 0) {
      issues.push({ code: "balloon-without-reserve", panel: labels[i]! });
    }
  }

  // 19. Spread of panel sizes.
  const sortedInside = [...sampled.inside].sort((a, b) => a - b);
  const median = sortedInside[Math.trunc(n / 2)]!;
  const ratio = median === 0 ? 0 : sortedInside[n - 1]! / median;
  if (ratio < minAreaRatio) issues.push({ code: "area-ratio-flat", ratio });

  // 20. The largest panel should not be a wide shot.
  let biggest = 0;
  for (let i = 1; i < n; i++) if (sampled.inside[i]! > sampled.inside[biggest]!) biggest = i;
  const ownCamera = panels[biggest]!.camera;
  if (ownCamera && isWideCamera(ownCamera)) {
    issues.push({ code: "biggest-is-wide", panel: labels[biggest]!, shot: ownCamera.shot, angle: ownCamera.angle });
  }

  // 21. Reading order must not run back up against the reading direction.
  const sign = direction === "ltr" ? -1 : 1;
  const means = polys.map(vertexMean);
  for (let i = 0; i + 1 < n; i++) {
    const from = means[i]!;
    const to = means[i + 1]!;
    if (sign * (to[0] - from[0]) > readingBackAcross && to[1] < from[1] - readingBackUp) {
      issues.push({ code: "reading-order-back", from: labels[i]!, to: labels[i + 1]! });
    }
  }

  let tilted = 0;
  for (const own of tilts) {
    for (const t of own) if (t >= tiltedEdgeMin && t <= tiltedEdgeMax) tilted++;
  }

  const metrics: PageMetrics = {
    panels: n,
    tilted,
    bleed: bleeding.filter(Boolean).length,
    ratio,
    cov: coverage,
    fullrun,
    deform,
    layers: layerCount,
    runs: runs.map((run) => run.length),
  };
  return { page: page.page, issues, metrics };
}

/** The tilt of every edge in order, a degenerate edge counting 0. */
function edgeTiltsInOrder(poly: Polygon, paper: PaperGeometry): number[] {
  const n = poly.length;
  const tilts = new Array<number>(n);
  for (let k = 0; k < n; k++) tilts[k] = edgeTilt(poly[k]!, poly[k + 1 === n ? 0 : k + 1]!, paper);
  return tilts;
}

/** The first rounded corner point around which more than the allowed panels meet. */
function crowdedJunction(
  polys: readonly Polygon[],
  extents: readonly Extent[],
  paper: PaperGeometry,
): { at: readonly [number, number]; corners: number } | null {
  const window = junctionWindow(paper);
  const wx = window.x;
  const wy = window.y;
  const low = junctionEdgeMargin;
  const high = 1 - junctionEdgeMargin;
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
        const e = extents[i]!;
        if (x < e.minX - 2 * wx || x > e.maxX + 2 * wx || y < e.minY - 2 * wy || y > e.maxY + 2 * wy) continue;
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
