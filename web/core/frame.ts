// The frame's own rules: the sidebar's width bounds, the sidebar shortcut, the
// human share shown in the header, and the counts and labels of works and pages.

import type { EventRecord } from "./events";
import type { Nemu, NemuPage } from "./nemu";
import { foldProvenance } from "./provenance";
import { isStage, type Stage } from "./studio/state";

export const sidebarMinWidth = 200;
export const sidebarMaxWidth = 420;
export const sidebarDefaultWidth = 232;
/** How far one arrow key moves the sidebar's edge. */
export const sidebarKeyStep = 16;
/** How long a spotlighted panel stays lit. */
export const spotMs = 3_200;

/** Rounded to whole pixels, then kept within the sidebar's bounds. */
export function clampSidebarWidth(value: number): number {
  const rounded = Math.round(value);
  if (Number.isNaN(rounded)) return sidebarDefaultWidth;
  return Math.min(sidebarMaxWidth, Math.max(sidebarMinWidth, rounded));
}

export type ShortcutKey = {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
};

/** The command key or Ctrl with `key` (any case), Shift exactly as wanted and no Alt. */
export function matchesShortcut(event: ShortcutKey, key: string, shift = false): boolean {
  return (
    (event.ctrlKey || event.metaKey) &&
    event.shiftKey === shift &&
    !event.altKey &&
    event.key.toLowerCase() === key.toLowerCase()
  );
}

export type HumanShare = { readonly percent: number; readonly total: number };

/**
 * The user's share of the record in whole percent, halves up. Worked out from
 * the counts: the ratio times 100 in floating point would turn 57 of 200 into
 * 28.499… and round it down.
 */
export function humanShare(events: readonly EventRecord[]): HumanShare {
  const { user, total } = foldProvenance(events).overall;
  const percent = total === 0 ? 0 : Math.floor((200 * user + total) / (2 * total));
  return { percent, total };
}

export function panelCount(nemu: Pick<Nemu, "pages">): number {
  return nemu.pages.reduce((sum, page) => sum + page.panels.length, 0);
}

/** The page band's label: "P.", the page number, an ideographic space and the note. */
export function pageBandLabel(page: Pick<NemuPage, "page" | "note">): string {
  return `P.${page.page}\u3000${page.note}`;
}

/** The stage named by the page address's `stage` parameter, when it names one exactly. */
export function stageFromQuery(search: string): Stage | null {
  const value = new URLSearchParams(search).get("stage");
  return isStage(value) ? value : null;
}
