// The lettering editor's list: every balloon and sound effect of a page in
// panel order, each with the reference that names it.

import type { NemuPage } from "./nemu";
import type { LetterRef } from "./studio/lettering";

export interface LetterEntry {
  readonly ref: LetterRef;
  readonly text: string;
}

/** For each panel in order, its balloons and then its sound effects. */
export function letterListOf(page: Pick<NemuPage, "page" | "panels">): LetterEntry[] {
  const entries: LetterEntry[] = [];
  for (const panel of page.panels) {
    (panel.balloons ?? []).forEach((balloon, index) =>
      entries.push({ ref: { pageNo: page.page, label: panel.label, kind: "balloon", index }, text: balloon.text }),
    );
    (panel.sfx ?? []).forEach((sfx, index) =>
      entries.push({ ref: { pageNo: page.page, label: panel.label, kind: "sfx", index }, text: sfx.text }),
    );
  }
  return entries;
}

/** Whether two references name the same letter (all four fields). */
export function sameLetter(a: LetterRef | null, b: LetterRef | null): boolean {
  if (a === null || b === null) return a === b;
  return a.pageNo === b.pageNo && a.label === b.label && a.kind === b.kind && a.index === b.index;
}

/** A letter's text on one line, as the list shows it. */
export function oneLine(text: string): string {
  return text.replace(/\r\n|\r|\n/g, " ");
}
