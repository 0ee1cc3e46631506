// Paper: the trim size of a page in millimetres and the margins of the basic
// frame (the area panels are laid out in) as fractions of the page.

import type { PageSize, Panel } from "./nemu";

export { pageSizes } from "./nemu";
export type { PageSize } from "./nemu";

export type SizeMm = readonly [number, number];

/** Trim width × height in mm. */
export const trimSizes: Readonly<Record<PageSize, SizeMm>> = Object.freeze({
  B5: [182, 257],
  A5: [148, 210],
  B6: [128, 182],
  shinsho: [112, 174],
  B4: [257, 364],
});

/**
 * The standard manuscript sheet the basic frame's proportions are defined on.
 * Only `trimMm` and `basicFrameMm` enter any computation.
 */
export const manuscriptSheet = Object.freeze({
  sheetMm: [257, 364] as SizeMm,
  bleedMm: [240, 330] as SizeMm,
  trimMm: [220, 310] as SizeMm,
  basicFrameMm: [180, 270] as SizeMm,
  marginMm: 20,
});

export interface Paper {
  readonly pageSize: PageSize;
  readonly trimMm: SizeMm;
  readonly basicFrameMm: SizeMm;
  /** Trim size relative to the manuscript sheet's trim. */
  readonly scale: number;
  /** Left and right margin of the basic frame, as a fraction of the trim width. */
  readonly insetX: number;
  /** Top and bottom margin of the basic frame, as a fraction of the trim height. */
  readonly insetY: number;
}

export function paperFor(pageSize: PageSize): Paper {
  const trim = trimSizes[pageSize];
  const [width, height] = trim;
  const [sheetW, sheetH] = manuscriptSheet.trimMm;
  const [frameW, frameH] = manuscriptSheet.basicFrameMm;
  const scale = Math.max(width / sheetW, height / sheetH);
  const basicFrameMm: SizeMm = [frameW * scale, frameH * scale];
  return {
    pageSize,
    trimMm: trim,
    basicFrameMm,
    scale,
    insetX: (width - basicFrameMm[0]) / 2 / width,
    insetY: (height - basicFrameMm[1]) / 2 / height,
  };
}

/** Trim height ÷ trim width. */
export function pageAspect(paper: Paper): number {
  return paper.trimMm[1] / paper.trimMm[0];
}

/** Pixel size of one page shown in a box; never narrower than 110 px. */
export function fitPageSize(
  paper: Paper,
  boxWidth: number,
  boxHeight: number,
  perRow = 1,
  sideAllowance = 14,
): { pw: number; ph: number } {
  const aspect = pageAspect(paper);
  const perPage = (boxWidth - sideAllowance) / perRow;
  const pw = Math.max(110, Math.floor(Math.min(perPage, boxHeight / aspect)));
  return { pw, ph: Math.floor(pw * aspect + 0.5) };
}

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

/** Bounding box of a panel's outline, in page fractions. */
export function panelBox(panel: Pick<Panel, "poly">): Box {
  return boxOfPoints(panel.poly);
}

export interface Extent {
  readonly minX: number;
  readonly maxX: number;
  readonly minY: number;
  readonly maxY: number;
}

/** Unclipped extremes of the points; infinite for none. */
export function extentOf(points: readonly (readonly [number, number])[]): Extent {
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < points.length; i++) {
    const x = points[i]![0];
    const y = points[i]![1];
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  return { minX, maxX, minY, maxY };
}

export function boxOfPoints(points: readonly (readonly [number, number])[]): Box {
  if (points.length === 0) return { x: 0, y: 0, w: 0, h: 0 };
  const { minX, maxX, minY, maxY } = extentOf(points);
  return { x: minX, y: minY, w: maxX - minX, h: maxY - minY };
}
