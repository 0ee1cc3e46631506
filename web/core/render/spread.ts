// The spread view and the reader in numbers: which pages a spread shows, the
// issues each page gets, the reader's page-turn direction and its texts.

import type { CheckReport, Issue } from "../check";
import type { Direction, NemuPage } from "../nemu";
import { spreadCount, spreadLabel, spreadPages } from "../spreads";
import { fillText, type Lang, type TextPair } from "../texts";

/** The pages drawn: both slots for facing pages, else the one slot holding a page. */
export function shownSlots(
  pages: readonly NemuPage[],
  spread: number,
  twoPage: boolean,
  direction: Direction,
): readonly (NemuPage | null)[] {
  const slots = spreadPages(pages, spread, twoPage, direction);
  if (twoPage) return slots;
  return [slots[0] ?? slots[1]];
}

const noIssues: readonly Issue[] = Object.freeze([]);

/** The check issues of a page number; none without a report or an entry. */
export function pageIssues(report: CheckReport | undefined, pageNo: number | undefined): readonly Issue[] {
  if (report === undefined || pageNo === undefined) return noIssues;
  return report.pages.find((entry) => entry.page === pageNo)?.issues ?? noIssues;
}

/**
 * The spread step of the reader's left or right control (◀ or ArrowLeft,
 * ▶ or ArrowRight): towards the left goes forward in a right-bound work and
 * back in a left-bound one, so buttons and keys always agree with the pages.
 */
export function readerStep(side: "left" | "right", direction: Direction): 1 | -1 {
  const forward = direction === "ltr" ? "right" : "left";
  return side === forward ? 1 : -1;
}

/** The spread step of a reader key, or null for a key that does not turn pages. */
export function readerKeyStep(key: string, direction: Direction): 1 | -1 | null {
  if (key === "ArrowLeft") return readerStep("left", direction);
  if (key === "ArrowRight") return readerStep("right", direction);
  return null;
}

/** The note shown beside a page in the table of contents: its first 16 code units, and "…" when that cuts it. */
export function tocNote(note: string): string {
  return note.length > 16 ? `${note.slice(0, 16)}…` : note;
}

/**
 * Between the page count and the spread counter: the Japanese counter opens
 * with its own word and reads on at once, the English one needs a break.
 */
const counterJoint: TextPair = { ja: "", en: " · " };

/**
 * The spread, the page count and where the spread stands: "P.2–3 / 4ページ（2 / 3）",
 * "P.2–3 / 4 · Page 2 of 3".
 */
export function readerCounter(
  pages: readonly NemuPage[],
  spread: number,
  twoPage: boolean,
  direction: Direction,
  lang: Lang,
): string {
  const counter = fillText("pageCounter", { now: spread + 1, all: spreadCount(pages, twoPage) }, lang);
  return `${spreadLabel(pages, spread, twoPage, direction)} / ${pages.length}${counterJoint[lang]}${counter}`;
}

/** The largest page height in the reader's stage area of a measured content height. */
export function readerPageHeight(contentHeight: number): number {
  return Math.max(120, contentHeight - 52);
}
