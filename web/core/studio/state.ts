// The one state of the studio: every field the views read, the stages (in
// `stages` below) with the view each is drawn by, and the values derived from the state.

import type { CheckReport, PageReport } from "../check";
import type { EventRecord } from "../events";
import type { Stage } from "../labels";
import type { Nemu, Panel, NemuPage } from "../nemu";
import { panelById } from "../nemu";
import { visiblePage } from "../spreads";
import type { Lang } from "../texts";
import type { ArtJob } from "../art";
import type { StudioMessage } from "./chat";
import type { Decision } from "./decisions";
import type { LetterRef } from "./lettering";

export type { Stage } from "../labels";

export const stages: readonly Stage[] = Object.freeze([
  "story",
  "beats",
  "tree",
  "layout",
  "check",
  "rough",
  "letter",
  "final",
  "press",
]);

export type StageView = "doc" | "tree" | "frames" | "check" | "art" | "letter" | "press";

export const stageViews: Readonly<Record<Stage, StageView>> = Object.freeze({
  story: "doc",
  beats: "doc",
  tree: "tree",
  layout: "frames",
  check: "check",
  rough: "art",
  letter: "letter",
  final: "art",
  press: "press",
});

export function isStage(value: unknown): value is Stage {
  return typeof value === "string" && (stages as readonly string[]).includes(value);
}

export type ReaderTheme = "white" | "cream" | "dark";

export interface StudioState {
  readonly runtime: string;
  readonly lang: Lang;
  readonly storePath: string | null;
  readonly nemu: Nemu;
  readonly report: CheckReport;
  /** Decision key → decision, for the work on screen only. */
  readonly decided: Readonly<Record<string, Decision>>;
  readonly letter: LetterRef | null;
  readonly queue: readonly ArtJob[];
  /** Art key → SHA-256 digest. */
  readonly art: Readonly<Record<string, string>>;
  /** SHA-256 digest → image URL. */
  readonly artUrls: Readonly<Record<string, string>>;
  readonly artAvailable: boolean | null;
  readonly stage: Stage;
  readonly spread: number;
  readonly twoPage: boolean;
  /** Panel ids, never labels. */
  readonly panel: string | null;
  readonly spot: string | null;
  readonly chat: boolean;
  readonly reader: boolean;
  readonly readerTheme: ReaderTheme;
  readonly toc: boolean;
  readonly messages: readonly StudioMessage[];
  readonly events: readonly EventRecord[];
  readonly error: string | null;
}

/** The page in the first-read slot of the current spread, else the other page. */
export function visiblePageOf(state: Pick<StudioState, "nemu" | "spread" | "twoPage">): NemuPage | null {
  return visiblePage(state.nemu.pages, state.spread, state.twoPage, state.nemu.meta.direction);
}

export function selectedPanelOf(nemu: Nemu, id: string | null): Panel | null {
  return id === null ? null : panelById(nemu, id);
}

/** The check report of the page on screen, or null when it has none. */
export function visiblePageReportOf(
  state: Pick<StudioState, "nemu" | "spread" | "twoPage" | "report">,
): PageReport | null {
  const page = visiblePageOf(state);
  return page === null ? null : (state.report.pages.find((r) => r.page === page.page) ?? null);
}
