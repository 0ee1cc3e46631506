// Spreads: which pages face each other, which one is read first, and the
// order in which a page's panels are painted.
//
// In two-page view spread 0 holds the first page alone and spread s ≥ 1 holds
// the pages at list positions 2s − 1 and 2s. In one-page view spread s is the
// page at position s. Positions are list positions, not page numbers.

import type { Direction, NemuPage, Panel } from "./nemu";

/** [left slot, right slot] in display order; an empty slot is null. */
export type SpreadSlots<P = NemuPage> = readonly [P | null, P | null];

/** The first-read page and the other one of a spread. */
function readingPair<P>(pages: readonly P[], spread: number, twoPage: boolean): [P | null, P | null] {
  if (pages.length === 0) return [null, null];
  if (twoPage) {
    if (spread <= 0) return [pages[0] ?? null, null];
    return [pages[2 * spread - 1] ?? null, pages[2 * spread] ?? null];
  }
  const at = Math.min(pages.length - 1, Math.max(0, Math.trunc(spread)));
  return [pages[at] ?? null, null];
}

/** The pages of a spread as [left, right]; the first-read slot is the right one unless "ltr". */
export function spreadPages<P = NemuPage>(
  pages: readonly P[],
  spread: number,
  twoPage: boolean,
  direction: Direction,
): SpreadSlots<P> {
  const [first, other] = readingPair(pages, spread, twoPage);
  return direction === "ltr" ? [first, other] : [other, first];
}

/** The studio's current page: the first-read page of the spread, else the other one. */
export function visiblePage<P = NemuPage>(
  pages: readonly P[],
  spread: number,
  twoPage: boolean,
  // The reading pair does not depend on the direction; it only places the slots.
  _direction: Direction,
): P | null {
  const [first, other] = readingPair(pages, spread, twoPage);
  return first ?? other;
}

export function spreadCount(pages: readonly unknown[], twoPage: boolean): number {
  if (!twoPage) return pages.length;
  return 1 + Math.ceil(Math.max(0, pages.length - 1) / 2);
}

/** The spread that shows the page at a list position. */
export function spreadOfPage(position: number, twoPage: boolean): number {
  return twoPage ? Math.ceil(position / 2) : position;
}

/** "P.2–3" (first-read page first), "P.1" for a lone page, "—" for an empty spread. */
export function spreadLabel(
  pages: readonly Pick<NemuPage, "page">[],
  spread: number,
  twoPage: boolean,
  _direction: Direction,
): string {
  const [first, other] = readingPair(pages, spread, twoPage);
  if (first && other) return `P.${first.page}–${other.page}`;
  const lone = first ?? other;
  return lone ? `P.${lone.page}` : "—";
}

/**
 * The panels in painting order, bottom first. The key is `z`, or −(position)
 * without one; on equal keys the later panel is painted first. With no `z`
 * anywhere the first panel of the page ends on top.
 */
export function paintOrder<P extends Pick<Panel, "z">>(panels: readonly P[]): P[] {
  return panels
    .map((panel, position) => ({ panel, position, key: panel.z ?? -position }))
    .sort((a, b) => a.key - b.key || b.position - a.position)
    .map(({ panel }) => panel);
}
