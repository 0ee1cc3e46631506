// Builds a built-in work's document and split tree from one description, so
// that each panel's content and its cell (weight, bleed, slant, letter anchors)
// are written side by side and cannot drift apart.

import { asCharacterId, asPanelId, asWorkId } from "../events";
import type { Side, SplitTree, Tier, TreeCell } from "../layout";
import type {
  Balloon,
  Camera,
  Character,
  Effect,
  Figure,
  Nemu,
  Panel,
  ReservePosition,
  SoundEffect,
  StoredPageMetrics,
  WorkMeta,
} from "../nemu";

/** The four hex digits that mark a built-in work's ids. */
export type WorkCode = string;

// The ids are fixed so that a work keeps its events in the log across runs; they
// go through the same id guards as any recorded id.
export const workId = (code: WorkCode): string => asWorkId(`0199f4c0-0000-7000-8000-00000000${code}`);

const twoDigits = (n: number): string => String(n).padStart(2, "0");

export const panelId = (code: WorkCode, page: number, n: number): string =>
  asPanelId(`0199f4c0-${code}-7000-8000-0000${twoDigits(page)}0000${twoDigits(n)}`);

export const characterId = (code: WorkCode, index: number): string =>
  asCharacterId(`0199f4c0-${code}-7000-8000-cccc000000${twoDigits(index)}`);

export interface PanelSpec {
  /** Panel number within the page; the label is "p" + page + "-" + n. */
  readonly n: number;
  readonly camera: Camera;
  readonly bg: string;
  readonly fx?: readonly Effect[];
  readonly reserve?: readonly ReservePosition[];
  readonly chars?: readonly Figure[];
  /** `at` is the anchor in the cell; layout rewrites it for the page. */
  readonly balloons?: readonly Balloon[];
  readonly sfx?: readonly SoundEffect[];
}

export interface OverSpec extends PanelSpec {
  readonly rect: readonly number[];
}

export interface CellSpec extends PanelSpec {
  readonly weight: number;
  readonly bleed?: readonly Side[];
  readonly vcut?: number;
  readonly over?: readonly OverSpec[];
}

export interface PageSpec {
  readonly note: string;
  readonly metrics: StoredPageMetrics;
  /** Tiers top to bottom, cells in reading order. */
  readonly tiers: readonly (readonly CellSpec[])[];
}

export interface WorkSpec {
  readonly code: WorkCode;
  readonly meta: WorkMeta;
  readonly characters: readonly Character[];
  readonly pages: readonly PageSpec[];
}

const labelOf = (page: number, n: number): string => `p${page}-${n}`;

function panelOf(code: WorkCode, page: number, spec: PanelSpec, weight: number | null): Panel {
  return {
    id: panelId(code, page, spec.n),
    label: labelOf(page, spec.n),
    camera: spec.camera,
    weight,
    poly: [],
    bg: spec.bg,
    ...(spec.fx ? { fx: spec.fx } : {}),
    ...(spec.reserve ? { reserve: spec.reserve } : {}),
    ...(spec.chars ? { chars: spec.chars } : {}),
    ...(spec.balloons ? { balloons: spec.balloons } : {}),
    ...(spec.sfx ? { sfx: spec.sfx } : {}),
  };
}

function cellOf(page: number, spec: CellSpec): TreeCell {
  return {
    label: labelOf(page, spec.n),
    weight: spec.weight,
    ...(spec.bleed ? { bleed: spec.bleed } : {}),
    ...(spec.balloons ? { balloons: spec.balloons.map(({ at }) => ({ at })) } : {}),
    ...(spec.sfx ? { sfx: spec.sfx.map(({ at }) => ({ at })) } : {}),
    ...(spec.over ? { over: spec.over.map((o) => ({ label: labelOf(page, o.n), rect: o.rect })) } : {}),
    ...(spec.vcut !== undefined ? { vcut: spec.vcut } : {}),
  };
}

export function buildWork(spec: WorkSpec): { nemu: Nemu; tiers: SplitTree } {
  const nemu: Nemu = {
    id: workId(spec.code),
    meta: spec.meta,
    characters: spec.characters,
    pages: spec.pages.map((pageSpec, index) => {
      const page = index + 1;
      const panels = pageSpec.tiers.flatMap((cells) =>
        cells.flatMap((cell) => [
          ...(cell.over ?? []).map((over) => panelOf(spec.code, page, over, null)),
          panelOf(spec.code, page, cell, cell.weight),
        ]),
      );
      return { page, note: pageSpec.note, panels, metrics: pageSpec.metrics };
    }),
  };
  const tiers: SplitTree = {
    direction: spec.meta.direction,
    pages: spec.pages.map((pageSpec, index) => ({
      page: index + 1,
      tiers: pageSpec.tiers.map((cells): Tier => ({ cells: cells.map((cell) => cellOf(index + 1, cell)) })),
    })),
  };
  return { nemu, tiers };
}

export const figure = (ref: string, pos: Figure["pos"], expr: string, pose: string): Figure => ({
  ref,
  pos,
  expr,
  pose,
});

/** A panel's camera; the built-in works shoot at eye level unless told otherwise. */
export const cam = (shot: Camera["shot"], angle: Camera["angle"] = "eye-level"): Camera => ({ shot, angle });
