// Split-tree layout: a page is cut into tiers stacked top to bottom, each tier
// into cells placed side by side in reading order. Sizes follow the cells'
// weights; borders may slant; cells may bleed past the trim and carry extra
// panels laid over them. `applyTree` lays a whole tree over a work document.

import type { Balloon, Direction, Nemu, NemuPage, Panel, Point, SoundEffect } from "./nemu";
import { boxOfPoints, paperFor, type Paper } from "./paper";

export type Side = "top" | "bottom" | "left" | "right";

export interface LetterAnchor {
  readonly at: Point;
}

export interface OverRect {
  readonly label: string;
  /** [x, y, w, h] of the cell's bounding box; missing entries count as 0, 0, 1, 1. */
  readonly rect: readonly number[];
}

export interface TreeCell {
  readonly label: string;
  /** Importance 1–5; absent or null counts as 2. */
  readonly weight?: number | null;
  /** Width share; when absent the share follows `weight`. */
  readonly w?: number | null;
  readonly bleed?: readonly Side[];
  readonly balloons?: readonly LetterAnchor[];
  readonly sfx?: readonly LetterAnchor[];
  readonly over?: readonly OverRect[];
  /** Slant in degrees of the border after this cell; ignored on the last cell. */
  readonly vcut?: number | null;
  /** Strictly between 0 and 1: the cell's height is scaled about its middle. */
  readonly shrink?: number | null;
}

export interface Tier {
  readonly cells: readonly TreeCell[];
  /** Height share; when absent the share follows the tier's largest weight. */
  readonly h?: number | null;
  /** Slant in degrees of the border below this tier; ignored on the last tier. */
  readonly cut?: number | null;
  readonly bleed?: readonly Side[];
}

export interface TreePage {
  /** Page number; its parity decides the gutter side. */
  readonly page: number;
  readonly tiers: readonly Tier[];
}

export interface SplitTree {
  /** Any value other than "ltr" lays cells out right to left. */
  readonly direction: Direction;
  readonly pages: readonly TreePage[];
}

export interface LaidOutPanel {
  readonly label: string;
  /** Four points in page fractions, each coordinate rounded to 4 places. */
  readonly poly: readonly Point[];
  /** Anchors relative to the bounding box of `poly`. */
  readonly balloons: readonly Point[];
  readonly sfx: readonly Point[];
}

/** Gap between two tiers, as a fraction of the page height. */
export const tierGutter = 0.0172;
/** Gap between two cells, as a fraction of the page width. */
export const cellGutter = 0.0117;
/** Margin inside the basic frame into which letter anchors are kept. */
export const letterMargin = 0.012;
/** Coordinates of a bleeding edge, 0.06 of the page beyond the trim. */
export const bleedReach = Object.freeze({ low: -0.06, high: 1.06 });
export const defaultWeight = 2;
export const minWeight = 1;
export const maxWeight = 5;

/** Size share of a weight: 1.4 per step from the default weight 2. */
export function weightSize(weight: number): number {
  const clamped = Math.min(maxWeight, Math.max(minWeight, weight));
  return Math.pow(1.4, clamped - defaultWeight);
}

/** The binding side of a page: odd pages of a right-bound work have it on the right. */
export function gutterSide(page: number, direction: Direction = "rtl"): "left" | "right" {
  const odd = Math.abs(page % 2) === 1;
  if (direction === "ltr") return odd ? "left" : "right";
  return odd ? "right" : "left";
}

/** Nearest multiple of 0.0001, an exact tie away from zero; symmetric about zero. */
export function roundTo4(value: number): number {
  const rounded = Math.round(Math.abs(value) * 10000) / 10000;
  if (rounded === 0) return 0;
  return value < 0 ? -rounded : rounded;
}

const rad = (degrees: number | null | undefined): number => ((degrees ?? 0) * Math.PI) / 180;
const weightOf = (cell: TreeCell): number => cell.weight ?? defaultWeight;

function tierShare(tier: Tier): number {
  if (tier.h != null) return tier.h;
  if (tier.cells.length === 0) return 1;
  return weightSize(Math.max(...tier.cells.map(weightOf)));
}

function cellShare(cell: TreeCell): number {
  return cell.w != null ? cell.w : weightSize(weightOf(cell));
}

/** Positions of the borders between shares, spread over [start, start ± span]. */
function cumulativeBorders(shares: readonly number[], start: number, span: number): number[] {
  const total = shares.reduce((sum, share) => sum + share, 0);
  const borders = [start];
  let sum = 0;
  for (const share of shares) {
    sum += share;
    borders.push(start + (span * sum) / total);
  }
  return borders;
}

function tierBleedList(tier: Tier): Side[] {
  const list: Side[] = [...(tier.bleed ?? [])];
  for (const side of ["top", "bottom"] as const) {
    if (!list.includes(side) && tier.cells.some((cell) => cell.bleed?.includes(side))) {
      list.push(side);
    }
  }
  return list;
}

function roundPoint([x, y]: Point): Point {
  return [roundTo4(x), roundTo4(y)];
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** Anchors of the cell's letters, pulled back inside the basic frame when they fall outside. */
function letterAnchors(
  poly: readonly Point[],
  anchors: readonly LetterAnchor[] | undefined,
  ix: number,
  iy: number,
): Point[] {
  const list = anchors ?? [];
  const box = boxOfPoints(poly);
  if (box.w <= 0 || box.h <= 0) return list.map((anchor) => anchor.at);
  return list.map(({ at: [ax, ay] }) => {
    const px = clamp(box.x + ax * box.w, ix + letterMargin, 1 - ix - letterMargin);
    const py = clamp(box.y + ay * box.h, iy + letterMargin, 1 - iy - letterMargin);
    return [roundTo4((px - box.x) / box.w), roundTo4((py - box.y) / box.h)];
  });
}

function overPanel(cellPoly: readonly Point[], over: OverRect): LaidOutPanel {
  const box = boxOfPoints(cellPoly);
  const [rx = 0, ry = 0, rw = 1, rh = 1] = over.rect;
  const left = box.x + rx * box.w;
  const top = box.y + ry * box.h;
  const right = left + rw * box.w;
  const bottom = top + rh * box.h;
  const poly: Point[] = [
    [left, top],
    [right, top],
    [right, bottom],
    [left, bottom],
  ];
  return { label: over.label, poly: poly.map(roundPoint), balloons: [], sfx: [] };
}

/** Lays out one page of a split tree into panel polygons with their letter anchors. */
export function layoutPage(treePage: TreePage, direction: Direction, paper: Paper): LaidOutPanel[] {
  const ix = paper.insetX;
  const iy = paper.insetY;
  const aspect = paper.trimMm[0] / paper.trimMm[1]; // W/H
  const halfTier = tierGutter / 2;
  const halfCell = cellGutter / 2;
  const ltr = direction === "ltr";
  const gutter = gutterSide(treePage.page, direction);
  const tiers = treePage.tiers;

  const ys = cumulativeBorders(tiers.map(tierShare), iy, 1 - 2 * iy);
  // Tier border k as y(x); it pivots about the page's vertical centre line.
  const tierBorder = (k: number) => {
    const angle = k >= 1 && k < tiers.length ? rad(tiers[k - 1]?.cut) : 0;
    const slope = Math.tan(angle) * aspect;
    const y0 = ys[k] ?? 0;
    return (x: number) => y0 + slope * (x - 0.5);
  };

  const result: LaidOutPanel[] = [];
  tiers.forEach((tier, i) => {
    const cells = tier.cells;
    if (cells.length === 0) return;
    const bleedList = tierBleedList(tier);
    const first = i === 0;
    const last = i === tiers.length - 1;
    const borderAbove = tierBorder(i);
    const borderBelow = tierBorder(i + 1);
    const topEdge = first
      ? () => (bleedList.includes("top") ? bleedReach.low : iy)
      : (x: number) => borderAbove(x) + halfTier;
    const bottomEdge = last
      ? () => (bleedList.includes("bottom") ? bleedReach.high : 1 - iy)
      : (x: number) => borderBelow(x) - halfTier;

    const xs = ltr
      ? cumulativeBorders(cells.map(cellShare), ix, 1 - 2 * ix)
      : cumulativeBorders(cells.map(cellShare), 1 - ix, -(1 - 2 * ix));
    // Cell border k as x(y); it pivots about the page's horizontal centre line.
    const cellBorder = (k: number) => {
      const angle = k >= 1 && k < cells.length ? rad(cells[k - 1]?.vcut) : 0;
      const slope = Math.tan(angle) / aspect;
      const x0 = xs[k] ?? 0;
      return (y: number) => x0 + slope * (y - 0.5);
    };
    const middle = ((ys[i] ?? 0) + (ys[i + 1] ?? 0)) / 2;

    cells.forEach((cell, t) => {
      const rightmost = ltr ? t === cells.length - 1 : t === 0;
      const leftmost = ltr ? t === 0 : t === cells.length - 1;
      const rightBorder = cellBorder(ltr ? t + 1 : t);
      const leftBorder = cellBorder(ltr ? t : t + 1);
      // Any bleed entry at all switches side bleed on; the gutter never bleeds.
      const sideBleed = bleedList.length > 0 || (cell.bleed?.length ?? 0) > 0;
      const bleedRight = sideBleed && gutter !== "right";
      const bleedLeft = sideBleed && gutter !== "left";

      const rightEdge = rightmost
        ? () => (bleedRight ? bleedReach.high : 1 - ix)
        : (y: number) => rightBorder(y) - halfCell;
      const leftEdge = leftmost ? () => (bleedLeft ? bleedReach.low : ix) : (y: number) => leftBorder(y) + halfCell;

      const xR = rightEdge(middle);
      const xL = leftEdge(middle);
      let yTR = topEdge(xR);
      let yTL = topEdge(xL);
      let yBR = bottomEdge(xR);
      let yBL = bottomEdge(xL);

      const shrink = cell.shrink;
      if (shrink != null && shrink > 0 && shrink < 1) {
        const cR = (yTR + yBR) / 2;
        const cL = (yTL + yBL) / 2;
        yTR = cR + (yTR - cR) * shrink;
        yBR = cR + (yBR - cR) * shrink;
        yTL = cL + (yTL - cL) * shrink;
        yBL = cL + (yBL - cL) * shrink;
      }

      const poly = (
        [
          [rightEdge(yTR), yTR],
          [leftEdge(yTL), yTL],
          [leftEdge(yBL), yBL],
          [rightEdge(yBR), yBR],
        ] as Point[]
      ).map(roundPoint);

      for (const over of cell.over ?? []) result.push(overPanel(poly, over));
      result.push({
        label: cell.label,
        poly,
        balloons: letterAnchors(poly, cell.balloons, ix, iy),
        sfx: letterAnchors(poly, cell.sfx, ix, iy),
      });
    });
  });
  return result;
}

/** A split tree that does not fit the document it is laid over. */
export class LayoutMismatchError extends Error {
  override readonly name = "LayoutMismatchError";
  constructor(message: string) {
    super(message);
  }
}

function mergeLetters<T extends Balloon | SoundEffect>(
  letters: readonly T[],
  anchors: readonly Point[],
  label: string,
  kind: string,
): T[] {
  return letters.map((letter, i) => {
    const at = anchors[i];
    if (at === undefined) {
      throw new LayoutMismatchError(`${label}: 分割木に${kind}の位置が足りない`);
    }
    return { ...letter, at };
  });
}

function mergePanel(panel: Panel, laidOut: LaidOutPanel): Panel {
  let merged: Panel = { ...panel, poly: laidOut.poly };
  if (panel.balloons) {
    merged = { ...merged, balloons: mergeLetters(panel.balloons, laidOut.balloons, panel.label, "セリフ") };
  }
  if (panel.sfx) {
    merged = { ...merged, sfx: mergeLetters(panel.sfx, laidOut.sfx, panel.label, "書き文字") };
  }
  return merged;
}

/**
 * Lays the tree over the document, page by page in list order, and returns a new
 * document whose panels take the laid-out outlines and letter anchors. The tree's
 * direction and weights decide the layout; the document's are not read.
 * Throws `LayoutMismatchError` on the first mismatch met.
 */
export function applyTree(nemu: Nemu, tree: SplitTree, paper: Paper = paperFor(nemu.meta.pageSize)): Nemu {
  if (tree.pages.length !== nemu.pages.length) {
    throw new LayoutMismatchError(`分割木は${tree.pages.length}ページ、ネームは${nemu.pages.length}ページ`);
  }
  const pages = nemu.pages.map((page, r): NemuPage => {
    const treePage = tree.pages[r] as TreePage;
    const laidOut = layoutPage(treePage, tree.direction, paper);
    if (laidOut.length !== page.panels.length) {
      throw new LayoutMismatchError(`P.${page.page}: 分割木は${laidOut.length}コマ、ネームは${page.panels.length}コマ`);
    }
    const panels = page.panels.map((panel, i) => {
      const cell = laidOut[i] as LaidOutPanel;
      if (cell.label !== panel.label) {
        throw new LayoutMismatchError(
          `P.${page.page} の${i + 1}コマ目: 分割木は ${cell.label}、ネームは ${panel.label}`,
        );
      }
      return mergePanel(panel, cell);
    });
    return { ...page, panels };
  });
  return { ...nemu, pages };
}
