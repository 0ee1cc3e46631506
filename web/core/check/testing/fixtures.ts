// Small pages for the checker's tests and benchmark: panels from rectangles
// or sample-aligned blocks, and a clean page that raises no issue.

import { layoutPage, type Tier, type TreeCell } from "../../layout";
import type { Camera, Nemu, NemuPage, Panel, Point, StoredPageMetrics } from "../../nemu";
import { paperFor } from "../../paper";
import { samplingColumns } from "../sampling";
import { samplingRows } from "../thresholds";

export const b5 = paperFor("B5");
export const b5Columns = samplingColumns(b5);

export const mediumShot: Camera = { shot: "medium", angle: "eye-level" };

/** An axis-aligned rectangle, top-right corner first like the layout's cells. */
export function rect(x0: number, y0: number, x1: number, y1: number): Point[] {
  return [
    [x1, y0],
    [x0, y0],
    [x0, y1],
    [x1, y1],
  ];
}

/**
 * A rectangle holding exactly the B5 samples of columns c0 … c1 − 1 and rows
 * r0 … r1 − 1: its edges lie halfway between sample centres.
 */
export function block(c0: number, r0: number, c1: number, r1: number, columns = b5Columns): Point[] {
  return rect(c0 / columns, r0 / samplingRows, c1 / columns, r1 / samplingRows);
}

export function panel(label: string, poly: readonly Point[], extra: Partial<Panel> = {}): Panel {
  return { id: label, label, camera: mediumShot, weight: null, poly, ...extra };
}

/** Stored page figures of a page never measured. */
export const noStoredMetrics: StoredPageMetrics = Object.freeze({
  panels: 0,
  tilted: 0,
  deform: 0,
  bleed: 0,
  fullrun: 0,
  ratio: 0,
  cov: 0,
});

export function page(panels: readonly Panel[], pageNo = 1): NemuPage {
  return { page: pageNo, note: "", panels, metrics: noStoredMetrics };
}

/**
 * Six panels in tiers of 2, 3 and 1 inside the B5 plate, read right to left;
 * sizes, coverage and cuts all within the rules.
 */
export function cleanPanels(prefix = "p1"): Panel[] {
  return [
    panel(`${prefix}-1`, rect(0.55, 0.0645, 0.91, 0.3)),
    panel(`${prefix}-2`, rect(0.09, 0.0645, 0.5383, 0.3)),
    panel(`${prefix}-3`, rect(0.65, 0.3172, 0.91, 0.62)),
    panel(`${prefix}-4`, rect(0.35, 0.3172, 0.6383, 0.62)),
    panel(`${prefix}-5`, rect(0.09, 0.3172, 0.3383, 0.62)),
    panel(`${prefix}-6`, rect(0.09, 0.6372, 0.91, 0.9355)),
  ];
}

// --- A long synthetic work, laid out from random split trees ---------------

/** Small deterministic generator, so every run builds the same work. */
function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const syntheticShots = [
  "medium",
  "bust",
  "long",
  "face-close-up",
  "hands-close-up",
  "full-body",
  "distant-view",
] as const;

/**
 * A right-bound B5 work of `pageCount` pages of about 7.5 panels each: tiers of
 * one to four cells, slanted cuts, bleeds, inset panels, balloons with and
 * without reserved areas.
 */
export function syntheticWork(pageCount = 200, seed = 7): Nemu {
  const random = seededRandom(seed);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!;
  const paper = b5;
  const pages: NemuPage[] = [];
  for (let p = 1; p <= pageCount; p++) {
    let count = 0;
    const label = () => `p${p}-${++count}`;
    const tierCount = pick([3, 3, 3, 4, 2]);
    const tiers: Tier[] = Array.from({ length: tierCount }, (_, t) => {
      const cells: TreeCell[] = Array.from({ length: pick([1, 2, 2, 3, 3, 3, 4]) }, () => ({
        label: label(),
        weight: 1 + Math.floor(random() * 5),
        ...(random() < 0.15 ? { vcut: pick([6, 8, 12, 15]) } : {}),
        ...(random() < 0.5 ? { balloons: [{ at: [random(), random()] as Point }] } : {}),
        ...(random() < 0.1 ? { over: [{ label: label(), rect: [0.6, 0.05, 0.35, 0.3] }] } : {}),
      }));
      return {
        cells,
        ...(random() < 0.1 ? { cut: pick([-6, 4, 7]) } : {}),
        ...(t === 0 && random() < 0.3 ? { bleed: ["top"] as const } : {}),
        ...(t === tierCount - 1 && random() < 0.3 ? { bleed: ["bottom"] as const } : {}),
      };
    });
    const laidOut = layoutPage({ page: p, tiers }, "rtl", paper);
    const panels: Panel[] = laidOut.map((cell) =>
      panel(cell.label, cell.poly, {
        camera: { shot: pick(syntheticShots), angle: random() < 0.2 ? "high-angle" : "eye-level" },
        ...(cell.balloons.length > 0
          ? {
              balloons: cell.balloons.map((at) => ({
                text: "どうして\nここに",
                at,
                type: "normal" as const,
                tail: null,
              })),
              ...(random() < 0.8 ? { reserve: ["top-right" as const] } : {}),
            }
          : {}),
        ...(random() < 0.03 ? { frame: "none" as const } : {}),
      }),
    );
    pages.push(page(panels, p));
  }
  return {
    id: "0199f4c0-0000-7000-8000-0000000b3e4c",
    meta: { title: "synthetic", pageSize: "B5", writingMode: "vertical", direction: "rtl", bleedMm: 3, style: "" },
    characters: [],
    pages,
  };
}

/**
 * The work after one lettering edit: the text of the first balloon on page
 * `pageIndex` changes, giving new records for that page and panel only.
 */
export function withLetterEdit(work: Nemu, pageIndex: number, text: string): Nemu {
  const pages = work.pages.map((pg, i) => {
    if (i !== pageIndex) return pg;
    let done = false;
    const panels = pg.panels.map((pn) => {
      if (done || !pn.balloons?.length) return pn;
      done = true;
      return { ...pn, balloons: pn.balloons.map((b, k) => (k === 0 ? { ...b, text } : b)) };
    });
    return { ...pg, panels };
  });
  return { ...work, pages };
}

/** The same work in new records throughout, so nothing remembered about it applies. */
export function freshCopy(work: Nemu): Nemu {
  return structuredClone(work);
}
