// Lettering edits: how one balloon or sound effect is named, the kinds of
// change (`LetterEdit`), and the pure functions that find a letter and apply a change.

import type { Balloon, BalloonType, Nemu, Panel, Point, SoundEffect, TailDirection } from "../nemu";

export interface LetterRef {
  /** The page's number, not its position. */
  readonly pageNo: number;
  readonly label: string;
  readonly kind: "balloon" | "sfx";
  /** Position in the panel's balloon or sound-effect list, from 0. */
  readonly index: number;
}

export type LetterEdit =
  | { readonly kind: "place"; readonly at: Point }
  | { readonly kind: "text"; readonly text: string }
  | { readonly kind: "type"; readonly type: BalloonType }
  | { readonly kind: "tail"; readonly tail: TailDirection | null };

export type Letter = Balloon | SoundEffect;

export class LetterNotFoundError extends Error {
  override readonly name = "LetterNotFoundError";
  readonly ref: LetterRef;
  constructor(ref: LetterRef) {
    super(`写植が見つかりません: P.${ref.pageNo} / ${ref.label} / ${ref.kind}[${ref.index}]`);
    this.ref = ref;
  }
}

export class LetterEditError extends Error {
  override readonly name = "LetterEditError";
}

/** "p1-2 / balloon[3]": where a letter sits, as the error line names it. */
export function letterPlace(ref: LetterRef): string {
  return `${ref.label} / ${ref.kind}[${ref.index}]`;
}

function entryOf<T>(list: readonly T[] | undefined, index: number): T | null {
  if (!Number.isInteger(index) || index < 0) return null;
  return list?.[index] ?? null;
}

export function findLetter(nemu: Nemu, ref: LetterRef): Letter | null {
  const page = nemu.pages.find((p) => p.page === ref.pageNo);
  const panel = page?.panels.find((p) => p.label === ref.label);
  if (!panel) return null;
  return ref.kind === "balloon" ? entryOf(panel.balloons, ref.index) : entryOf(panel.sfx, ref.index);
}

function replaced<T>(list: readonly T[] | undefined, ref: LetterRef, change: (entry: T) => T): T[] {
  const entry = entryOf(list, ref.index);
  if (entry === null || list === undefined) throw new LetterNotFoundError(ref);
  return list.map((e, i) => (i === ref.index ? change(e) : e));
}

function editedPanel(panel: Panel, ref: LetterRef, edit: LetterEdit): Panel {
  if (ref.kind === "balloon") {
    return {
      ...panel,
      balloons: replaced(panel.balloons, ref, (b): Balloon => {
        switch (edit.kind) {
          case "place":
            return { ...b, at: edit.at };
          case "text":
            return { ...b, text: edit.text };
          case "type":
            return { ...b, type: edit.type };
          case "tail":
            return { ...b, tail: edit.tail };
        }
      }),
    };
  }
  if (edit.kind === "type" || edit.kind === "tail") {
    throw new LetterEditError(`書き文字に ${edit.kind} は無い`);
  }
  return {
    ...panel,
    sfx: replaced(panel.sfx, ref, (s): SoundEffect =>
      edit.kind === "place" ? { ...s, at: edit.at } : { ...s, text: edit.text },
    ),
  };
}

/** A new work with the edit applied; the given work is never changed. */
export function applyLetterEdit(nemu: Nemu, ref: LetterRef, edit: LetterEdit): Nemu {
  let found = false;
  const pages = nemu.pages.map((page) => {
    if (page.page !== ref.pageNo) return page;
    let touched = false;
    const panels = page.panels.map((panel) => {
      if (panel.label !== ref.label) return panel;
      found = true;
      touched = true;
      return editedPanel(panel, ref, edit);
    });
    return touched ? { ...page, panels } : page;
  });
  if (!found) throw new LetterNotFoundError(ref);
  return { ...nemu, pages };
}

export interface LetterEventParts {
  readonly type: "letter_placed" | "speech_written" | "balloon_type_changed" | "tail_aimed";
  readonly payload: Record<string, unknown>;
}

/** The event type and payload recording an edit of the letter as it was before. */
export function letterEvent(letter: Letter, ref: LetterRef, edit: LetterEdit): LetterEventParts {
  const where = { pageNo: ref.pageNo, label: ref.label, index: ref.index };
  switch (edit.kind) {
    case "place":
      return { type: "letter_placed", payload: { ...where, kind: ref.kind, from: letter.at, to: edit.at } };
    case "text":
      return { type: "speech_written", payload: { ...where, text: edit.text } };
    case "type":
      return {
        type: "balloon_type_changed",
        payload: { ...where, from: (letter as Partial<Balloon>).type ?? null, to: edit.type },
      };
    case "tail":
      return { type: "tail_aimed", payload: { ...where, to: edit.tail } };
  }
}
