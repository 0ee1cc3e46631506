// What several page rules read, measured once per page before any rule runs.

import type { Direction, NemuPage, Panel } from "../../nemu";
import { extentOf, type Extent } from "../../paper";
import {
  bleedsOf,
  clippedSizeMmOf,
  clippedWidthShareOf,
  edgeTilt,
  type PaperGeometry,
  type Polygon,
} from "../geometry";
import { findRunsAmong } from "../runs";
import type { SamplingPass, SamplingResult } from "../sampling";
import { stackRanks } from "../stacking";
import { fullWidthShare, slantMinTilt, type ShotWidthTable } from "../thresholds";

/** A page's panels and their shared measures; panel arrays are indexed alike, in reading order. */
export interface PageMeasures {
  readonly pageNo: number;
  readonly direction: Direction;
  readonly paper: PaperGeometry;
  readonly shotTable: ShotWidthTable;
  /** The panels that are not voids. */
  readonly panels: readonly Panel[];
  readonly labels: readonly string[];
  readonly polys: readonly Polygon[];
  readonly extents: readonly Extent[];
  readonly withBalloon: readonly boolean[];
  /** Each edge's tilt (edge k runs from vertex k to the next), a degenerate edge counting 0. */
  readonly tilts: readonly (readonly number[])[];
  readonly ranks: readonly number[];
  readonly sampled: SamplingResult;
  /** The share of the live plate that panels cover. */
  readonly coverage: number;
  /** The longest run of consecutive full-width panels. */
  readonly fullrun: number;
  /** Runs of small square panels, as panel indexes. */
  readonly runs: readonly (readonly number[])[];
  /** Panels in a run, which the size rules pass over. */
  readonly exempt: ReadonlySet<number>;
  /** Width and height in mm of the part inside the trim. */
  readonly sizes: readonly (readonly [number, number])[];
  /** How many panels have a slanted edge. */
  readonly deform: number;
  readonly bleeding: readonly boolean[];
  /** The largest panel's area over the median's, in samples. */
  readonly ratio: number;
}

/**
 * The measures of a page with at least one panel that is not a void.
 *
 * One loop over the panels, with no callback per panel: a work's first check
 * runs this for every page before the engine has optimised it, and there
 * each callback is one more function to compile and call.
 */
export function measurePage(
  sampling: SamplingPass,
  page: Pick<NemuPage, "page" | "panels">,
  direction: Direction,
  paper: PaperGeometry,
  shotTable: ShotWidthTable,
): PageMeasures {
  const panels: Panel[] = [];
  const voids: Polygon[] = [];
  const polys: Polygon[] = [];
  const labels: string[] = [];
  const extents: Extent[] = [];
  const withBalloon: boolean[] = [];
  const tilts: number[][] = [];
  const sizes: (readonly [number, number])[] = [];
  const bleeding: boolean[] = [];
  // Candidates for a run are upright quads without balloons (a degenerate
  // edge's tilt of 0 passes, as when it is left out).
  const candidates: boolean[] = [];
  let deform = 0;
  for (let i = 0; i < page.panels.length; i++) {
    const panel = page.panels[i]!;
    if (panel.isVoid) {
      voids.push(panel.poly);
      continue;
    }
    const poly = panel.poly;
    const extent = extentOf(poly);
    const own = edgeTiltsInOrder(poly, paper);
    // Not the negations of each other: a tilt that is not a number is neither.
    let slanted = false;
    let upright = true;
    for (let k = 0; k < own.length; k++) {
      if (own[k]! >= slantMinTilt) slanted = true;
      if (!(own[k]! < slantMinTilt)) upright = false;
    }
    const balloon = hasBalloon(panel);
    panels.push(panel);
    polys.push(poly);
    labels.push(panel.label);
    extents.push(extent);
    withBalloon.push(balloon);
    tilts.push(own);
    sizes.push(clippedSizeMmOf(extent, paper));
    bleeding.push(bleedsOf(extent));
    candidates.push(!balloon && poly.length === 4 && upright);
    if (slanted) deform++;
  }
  const ranks = stackRanks(panels);
  const sampled = sampling(polys, ranks, voids, paper);
  const runs = findRunsAmong(polys, candidates, paper);
  return {
    pageNo: page.page,
    direction,
    paper,
    shotTable,
    panels,
    labels,
    polys,
    extents,
    withBalloon,
    tilts,
    ranks,
    sampled,
    coverage: sampled.live === 0 ? 0 : sampled.covered / sampled.live,
    fullrun: longestFullWidthRun(extents),
    runs,
    exempt: new Set<number>(runs.flat()),
    sizes,
    deform,
    bleeding,
    ratio: largestToMedian(sampled.inside),
  };
}

function hasBalloon(panel: Panel): boolean {
  return (panel.balloons?.length ?? 0) > 0;
}

function edgeTiltsInOrder(poly: Polygon, paper: PaperGeometry): number[] {
  const n = poly.length;
  const tilts = new Array<number>(n);
  for (let k = 0; k < n; k++) tilts[k] = edgeTilt(poly[k]!, poly[k + 1 === n ? 0 : k + 1]!, paper);
  return tilts;
}

function longestFullWidthRun(extents: readonly Extent[]): number {
  let longest = 0;
  let streak = 0;
  for (const extent of extents) {
    streak = clippedWidthShareOf(extent) >= fullWidthShare ? streak + 1 : 0;
    if (streak > longest) longest = streak;
  }
  return longest;
}

function largestToMedian(inside: readonly number[]): number {
  const sorted = [...inside].sort((a, b) => a - b);
  const median = sorted[Math.trunc(sorted.length / 2)]!;
  return median === 0 ? 0 : sorted[sorted.length - 1]! / median;
}
