// What the stage pane and its views show, worked out from the state: the
// latest events, an event's time, the rows about a panel, a page's pull and
// the paragraphs of a text. Pure values; the views only draw them.

import type { EventRecord } from "./events";
import { cameraLabel } from "./labels";
import { oneLine } from "./letterList";
import type { NemuPage, Panel } from "./nemu";
import { fillChatText } from "./studio/chat";
import { fillText, type Lang } from "./texts";

/** How many of the latest events the pane lists. */
export const recentEventCount = 6;

/** The last events of the list, newest (last appended) first. */
export function recentEvents(events: readonly EventRecord[], count = recentEventCount): EventRecord[] {
  return events.slice(-count).reverse();
}

/**
 * Hours and minutes of an event time in the user's locale format, or the text
 * itself when it is not a readable time: the log may hold anything there, and
 * the locale formatter throws on an invalid date.
 */
export function eventTimeText(at: string, locales?: string | readonly string[]): string {
  const time = typeof at === "string" ? Date.parse(at) : Number.NaN;
  if (!Number.isFinite(time)) return String(at);
  try {
    return new Date(time).toLocaleTimeString(locales as string | string[] | undefined, {
      hour: "2-digit",
      minute: "2-digit",
    });
  } catch {
    return String(at);
  }
}

/** The first eight characters of a causing event's id. */
export function shortId(id: string): string {
  return id.slice(0, 8);
}

/** The panel list's text after the bold label: " weight 3 — camera", the blank kept when there is no weight. */
export function panelRowTail(panel: Pick<Panel, "weight" | "camera">, lang: Lang): string {
  const weight = panel.weight === null ? "" : `weight ${panel.weight}`;
  return ` ${weight} — ${cameraLabel(panel.camera, lang)}`;
}

/** The panel's balloon texts on one line each, joined by " / "; empty when it has none. */
export function panelLines(panel: Pick<Panel, "balloons">): string {
  return (panel.balloons ?? []).map((b) => oneLine(b.text)).join(" / ");
}

/**
 * The page plan's pull: the camera of the page's last panel, its weight, and
 * the bleeding panels of the page's stored figures.
 */
export function pullOfPage(page: Pick<NemuPage, "panels" | "metrics">, lang: Lang): string {
  const last = page.panels[page.panels.length - 1];
  let text = "";
  if (last) {
    text += cameraLabel(last.camera, lang);
    // After the camera as in the chat's proposals: Japanese brackets carry their own space.
    if (last.weight !== null) text += fillChatText("weightOf", { n: last.weight }, lang);
  }
  const bleed = page.metrics?.bleed;
  if (typeof bleed === "number" && bleed > 0) text += fillText("bleedCount", { count: bleed }, lang);
  return text;
}

/** Paragraphs of a text written with blank lines between them. */
export function paragraphsOf(text: string): string[] {
  return text.split(/\n\n/).filter((paragraph) => paragraph.trim() !== "");
}

/** A stretch along one axis, from its start to its end, in the same coordinates as its scroller. */
export interface Span {
  readonly start: number;
  readonly end: number;
}

/**
 * The scroll offset that shows `item` wholly within `view` with the least
 * movement: unchanged when it already shows, else the nearer edge lines up
 * (the start edge when the item is wider than the view).
 */
export function scrollToShow(scroll: number, view: Span, item: Span): number {
  if (item.start < view.start || item.end - item.start > view.end - view.start) {
    return scroll - (view.start - item.start);
  }
  if (item.end > view.end) return scroll + (item.end - view.end);
  return scroll;
}
