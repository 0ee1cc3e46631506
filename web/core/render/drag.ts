// A letter drag in numbers: where the pointer is on the page, and the anchor
// that position gives inside the letter's panel box.

import { roundTo4 } from "../layout";
import type { Point } from "../nemu";
import type { Box } from "../paper";

export interface PageRect {
  readonly left: number;
  readonly top: number;
}

/** The pointer's position in page fractions; null on a page without size. */
export function pointerOnPage(
  clientX: number,
  clientY: number,
  rect: PageRect,
  size: { readonly pw: number; readonly ph: number },
): Point | null {
  if (!(size.pw > 0) || !(size.ph > 0)) return null;
  const point: Point = [(clientX - rect.left) / size.pw, (clientY - rect.top) / size.ph];
  return point.every(Number.isFinite) ? point : null;
}

/**
 * The anchor of a page position in panel-box fractions, rounded to 4 places.
 * Positions past the box give values outside 0..1: a letter may hang over
 * its panel's edge. A box without width or height has no anchor to give.
 */
export function anchorInPanel(position: Point, box: Box): Point | null {
  if (!(box.w > 0) || !(box.h > 0)) return null;
  return [roundTo4((position[0] - box.x) / box.w), roundTo4((position[1] - box.y) / box.h)];
}
