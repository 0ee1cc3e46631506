// The decisions the studio records: the key that makes an issue decision a
// one-time act, and one builder per event type with its context, actor and
// payload (keys in the order they are written).

import { issuePanels, type Issue } from "../check";
import { aiActor, userActor, type Actor } from "../events";
import type { ArtFailureKind } from "../ports";
import type { PressSheet } from "../press";
import type { LetterEdit, LetterRef, Letter } from "./lettering";
import { letterEvent } from "./lettering";

/** What `appendEvent` is given; it adds the id, the time and, unless given, the work. */
export interface PartialEvent {
  readonly context: string;
  readonly type: string;
  readonly actor: Actor;
  readonly payload: Record<string, unknown>;
  readonly causationId?: string;
  readonly workId?: string;
}

export type Decision = "accepted" | "dismissed";

/** "2:panel-too-short:p2-3"; an issue that points at no panel ends in the second colon. */
export function decisionKey(pageNo: number, issue: Issue): string {
  return `${pageNo}:${issue.code}:${issuePanels(issue).join(",")}`;
}

/**
 * Keys for the rows of one page's issues that follow each issue, not its place
 * in the list: the decision key, with a count for issues that share one.
 */
export function issueRowKeys(pageNo: number, issues: readonly Issue[]): string[] {
  const seen = new Map<string, number>();
  return issues.map((issue) => {
    const key = decisionKey(pageNo, issue);
    const n = seen.get(key) ?? 0;
    seen.set(key, n + 1);
    return n === 0 ? key : `${key}#${n}`;
  });
}

export function issueDecided(pageNo: number, issue: Issue, decision: Decision, why?: string): PartialEvent {
  const panels = issuePanels(issue);
  const payload: Record<string, unknown> = { pageNo, code: issue.code };
  if (panels.length > 0) payload.panels = panels;
  if (decision === "dismissed") payload.why = why ?? "";
  return {
    context: "check",
    type: decision === "accepted" ? "issue_accepted" : "issue_dismissed",
    actor: userActor,
    payload,
  };
}

export function letterChanged(letter: Letter, ref: LetterRef, edit: LetterEdit): PartialEvent {
  const { type, payload } = letterEvent(letter, ref, edit);
  return { context: "lettering", type, actor: userActor, payload };
}

export interface ArtRun {
  readonly workId: string;
  readonly pageNo: number;
  readonly label: string;
  readonly rough: boolean;
  readonly mark: string;
}

export function artRefused(run: ArtRun, kind: ArtFailureKind, said: string): PartialEvent {
  return {
    context: "art",
    type: "art_refused",
    actor: aiActor("codex"),
    payload: { pageNo: run.pageNo, label: run.label, rough: run.rough, kind, said, mark: run.mark },
    workId: run.workId,
  };
}

export function artGenerated(run: ArtRun, model: string, sha256: string, bytes: number): PartialEvent {
  return {
    context: "art",
    type: "art_generated",
    actor: aiActor(model),
    payload: { pageNo: run.pageNo, label: run.label, rough: run.rough, sha256, bytes, mark: run.mark },
    workId: run.workId,
  };
}

export function panelRejected(panelId: string, reason: string): PartialEvent {
  return { context: "story", type: "panel_rejected", actor: userActor, payload: { panelId, reason } };
}

/** The redraw that answers a stored rejection, in the rejection's work. */
export function artRegenerated(rejection: { id: string; workId: string; payload: unknown }): PartialEvent {
  const { panelId, reason } = rejection.payload as { panelId: string; reason: string };
  return {
    context: "art",
    type: "art_regenerated",
    actor: aiActor("gpt-5-codex"),
    payload: { panelId, reason },
    causationId: rejection.id,
    workId: rejection.workId,
  };
}

export function pressExported(sheet: PressSheet, pages: number, art: readonly string[]): PartialEvent {
  return {
    context: "press",
    type: "press_exported",
    actor: userActor,
    payload: { sheetMm: [...sheet.sheetMm], trimMm: [...sheet.trimMm], bleedMm: sheet.bleedMm, pages, art: [...art] },
  };
}

export function pageDivided(panels: number): PartialEvent {
  return { context: "layout", type: "page_divided", actor: userActor, payload: { pageNo: 1, panels, lastWeight: 4 } };
}
