// Small pages for the checker's tests and benchmark: panels from rectangles
// or sample-aligned blocks, and a clean page that raises no issue.

import type { Camera, NemuPage, Panel, Point } from "../nemu";
import { paperFor } from "../paper";
import { samplingColumns } from "./sampling";
import { samplingRows } from "./thresholds";

export const b5 = paperFor("B5");
export const b5Columns = samplingColumns(b5);

export const mediumShot: Camera = { shot: "medium", angle: "eye-level" };

/** An axis-aligned rectangle, top-right corner first like the layout's cells. */
export function rect(x0: number, y0: number, x1: number, y1: number): Point[] {
  return [
    [x1, y0],
    [x0, y0],
    [x0, y1],
    [x1, y1],
  ];
}

/**
 * A rectangle holding exactly the B5 samples of columns c0 … c1 − 1 and rows
 * r0 … r1 − 1: its edges lie halfway between sample centres.
 */
export function block(c0: number, r0: number, c1: number, r1: number, columns = b5Columns): Point[] {
  return rect(c0 / columns, r0 / samplingRows, c1 / columns, r1 / samplingRows);
}

export function panel(label: string, poly: readonly Point[], extra: Partial<Panel> = {}): Panel {
  return { id: label, label, camera: mediumShot, weight: null, poly, ...extra };
}

export function page(panels: readonly Panel[], pageNo = 1): NemuPage {
  return {
    page: pageNo,
    note: "",
    panels,
    metrics: { panels: 0, tilted: 0, deform: 0, bleed: 0, fullrun: 0, ratio: 0, cov: 0 },
  };
}

/**
 * Six panels in tiers of 2, 3 and 1 inside the B5 plate, read right to left;
 * sizes, coverage and cuts all within the rules.
 */
export function cleanPanels(prefix = "p1"): Panel[] {
  return [
    panel(`${prefix}-1`, rect(0.55, 0.0645, 0.91, 0.3)),
    panel(`${prefix}-2`, rect(0.09, 0.0645, 0.5383, 0.3)),
    panel(`${prefix}-3`, rect(0.65, 0.3172, 0.91, 0.62)),
    panel(`${prefix}-4`, rect(0.35, 0.3172, 0.6383, 0.62)),
    panel(`${prefix}-5`, rect(0.09, 0.3172, 0.3383, 0.62)),
    panel(`${prefix}-6`, rect(0.09, 0.6372, 0.91, 0.9355)),
  ];
}
