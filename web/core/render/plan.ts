// The page renderer's plan: everything a page drawing needs, computed from the
// page's panels alone — stacking order, clip outlines, layers, frames and the
// letters above them. The views only turn these records into elements.

import { coversPanel, hasFourNumbers, layerRect } from "../check";
import { balloonSeed } from "../balloons";
import type { BalloonType, FrameKind, Panel, Point, TailDirection } from "../nemu";
import { effectRenderKinds } from "../nemu";
import { boxOfPoints, panelBox, type Box, type Paper } from "../paper";
import { paintOrder } from "../spreads";

/** Stroke width of each frame kind, in frame view-box units (1000 = page width). */
export const frameStrokeWidths: Readonly<Record<Exclude<FrameKind, "none">, number>> = Object.freeze({
  thin: 2.4,
  normal: 4.2,
  bold: 7.5,
});

/** Opacity of a panel's clipped content when one of its effects fades it. */
export const fadeOpacity = 0.42;
/** Letter size of a sound effect whose own size is 0 or absent. */
export const defaultSfxSize = 0.12;
/** Page font size = page width × this; the em base of every letter. */
export const pageFontShare = 0.0215;
/** A balloon's `w` × this is the limit of its text box, in percent. */
export const balloonLimitScale = 320;
// Sound effects are sized for the B5 trim whatever the page size, so a
// letter size reads the same on every paper.
const sfxAspect = 257 / 182;
/** Width of the frame view box; its height follows the trim's aspect. */
export const frameViewBoxWidth = 1000;

export function frameStrokes(kind: string | undefined): number {
  return kind !== undefined && Object.hasOwn(frameStrokeWidths, kind)
    ? frameStrokeWidths[kind as keyof typeof frameStrokeWidths]
    : frameStrokeWidths.normal;
}

/** Height of the frame view box: 1412 for B5. */
export function frameViewBoxHeight(paper: Paper): number {
  return Math.round((frameViewBoxWidth * paper.trimMm[1]) / paper.trimMm[0]);
}

export interface FramePlan {
  /** The outline, in page fractions. */
  readonly points: readonly Point[];
  readonly box: Box;
  readonly strokeWidth: number;
}

export interface LayerPlan {
  /** Position in the panel's own layer list. */
  readonly idx: number;
  /** Covers the whole panel box: carries the panel's art. */
  readonly base: boolean;
  /** x, y, w, h in panel-box fractions. */
  readonly rect: readonly [number, number, number, number];
  /** The same rectangle in page fractions. */
  readonly box: Box;
  readonly frame: FramePlan | null;
}

export interface PanelPlan {
  readonly id: string;
  readonly box: Box;
  /** The polygon in the box's own fractions. */
  readonly clip: readonly Point[];
  readonly opacity: number | null;
  readonly frame: FramePlan | null;
  readonly layers: readonly LayerPlan[];
}

export interface BalloonPlan {
  readonly type: BalloonType | undefined;
  readonly tail: TailDirection | null;
  readonly seed: number;
  /** Limit of the text box along the writing direction, in percent; null for none. */
  readonly maxHeight: number | null;
}

export interface SfxPlan {
  readonly fontEm: number;
  readonly rotate: number;
}

export interface LetterPlan {
  readonly panel: string;
  readonly panelBox: Box;
  readonly kind: "balloon" | "sfx";
  readonly index: number;
  /** The anchor in page fractions. */
  readonly at: Point;
  readonly text: string;
  readonly balloon: BalloonPlan | null;
  readonly sfx: SfxPlan | null;
}

export interface PagePlan {
  /** Bottom to top. */
  readonly panels: readonly PanelPlan[];
  /** Panels in document order, balloons before sound effects in each. */
  readonly letters: readonly LetterPlan[];
}

export interface PanelLayer {
  readonly rect: readonly number[];
  readonly frame?: FrameKind | undefined;
}

const wholeLayer: PanelLayer = Object.freeze({ rect: Object.freeze([0, 0, 1, 1]) });

/** The layers drawn for a panel: its own, or one frameless layer over the whole box. */
export function panelLayers(panel: Pick<Panel, "layers">): readonly PanelLayer[] {
  const layers = panel.layers ?? [];
  if (layers.length === 0) return [wholeLayer];
  return layers.map((layer) => ({ rect: layerRect(layer), frame: layer.frame }));
}

/** A panel's frame kind: a void region never has one. */
export function panelFrameKind(panel: Pick<Panel, "isVoid" | "frame">): FrameKind {
  if (panel.isVoid === true) return "none";
  return panel.frame ?? "normal";
}

function framePlan(points: readonly Point[], kind: string): FramePlan | null {
  if (kind === "none") return null;
  return { points, box: boxOfPoints(points), strokeWidth: frameStrokes(kind) };
}

/** A share of a box side; a side without extent gives 0 rather than NaN. */
function shareOf(value: number, start: number, extent: number): number {
  return extent > 0 ? (value - start) / extent : 0;
}

function hasArea(rect: readonly number[]): rect is readonly [number, number, number, number] {
  return hasFourNumbers(rect) && rect.every(Number.isFinite) && rect[2] > 0 && rect[3] > 0;
}

function layerPlans(panel: Panel, box: Box): LayerPlan[] {
  const plans: LayerPlan[] = [];
  panelLayers(panel).forEach((layer, idx) => {
    // The checker reports a rectangle without area; the drawing leaves it out.
    if (!hasArea(layer.rect)) return;
    const [rx, ry, rw, rh] = layer.rect;
    const base = coversPanel(layer.rect);
    const pageBox: Box = { x: box.x + rx * box.w, y: box.y + ry * box.h, w: box.w * rw, h: box.h * rh };
    const corners: Point[] = [
      [pageBox.x, pageBox.y],
      [pageBox.x + pageBox.w, pageBox.y],
      [pageBox.x + pageBox.w, pageBox.y + pageBox.h],
      [pageBox.x, pageBox.y + pageBox.h],
    ];
    const kind = layer.frame ?? (base ? "none" : "normal");
    plans.push({ idx, base, rect: [rx, ry, rw, rh], box: pageBox, frame: framePlan(corners, kind) });
  });
  return plans;
}

function panelPlan(panel: Panel): PanelPlan {
  const box = panelBox(panel);
  const clip = panel.poly.map(([x, y]): Point => [shareOf(x, box.x, box.w), shareOf(y, box.y, box.h)]);
  const fades = (panel.fx ?? []).some(
    (effect) => Object.hasOwn(effectRenderKinds, effect) && effectRenderKinds[effect] === "fade",
  );
  return {
    id: panel.id,
    box,
    clip,
    opacity: fades ? fadeOpacity : null,
    frame: framePlan(panel.poly, panelFrameKind(panel)),
    layers: layerPlans(panel, box),
  };
}

/** Stored text with each backslash-n shown as a line break. */
export function letterText(text: string): string {
  return text.replaceAll("\\n", "\n");
}

function anchorOnPage(at: Point, box: Box): Point {
  return [box.x + at[0] * box.w, box.y + at[1] * box.h];
}

function letterPlans(panel: Panel): LetterPlan[] {
  const box = panelBox(panel);
  const letters: LetterPlan[] = [];
  (panel.balloons ?? []).forEach((balloon, index) => {
    const limit = balloon.w !== undefined && balloon.w !== 0 ? balloon.w * balloonLimitScale : null;
    letters.push({
      panel: panel.id,
      panelBox: box,
      kind: "balloon",
      index,
      at: anchorOnPage(balloon.at, box),
      text: letterText(balloon.text),
      balloon: {
        type: balloon.type,
        tail: balloon.tail,
        seed: balloonSeed(balloon.text, balloon.type, balloon.at),
        maxHeight: limit,
      },
      sfx: null,
    });
  });
  (panel.sfx ?? []).forEach((sfx, index) => {
    const size = sfx.size || defaultSfxSize;
    letters.push({
      panel: panel.id,
      panelBox: box,
      kind: "sfx",
      index,
      at: anchorOnPage(sfx.at, box),
      text: letterText(sfx.text),
      balloon: null,
      sfx: { fontEm: (size * box.h * sfxAspect) / pageFontShare, rotate: sfx.rot ?? 0 },
    });
  });
  return letters;
}

// Documents are immutable, so a panel record always plans the same way; keeping
// the plans per record lets an edit of one panel leave the others' plans, and
// with them their drawn elements, untouched.
const panelPlans = new WeakMap<Panel, PanelPlan>();
const panelLetters = new WeakMap<Panel, readonly LetterPlan[]>();

function cached<T>(cache: WeakMap<Panel, T>, panel: Panel, make: (panel: Panel) => T): T {
  let value = cache.get(panel);
  if (value === undefined) {
    value = make(panel);
    cache.set(panel, value);
  }
  return value;
}

export function pagePlan(panels: readonly Panel[]): PagePlan {
  return {
    panels: paintOrder(panels).map((panel) => cached(panelPlans, panel, panelPlan)),
    letters: panels.flatMap((panel) => cached(panelLetters, panel, letterPlans)),
  };
}
