// Small pages and pointer helpers for the page renderer's view tests.
import { fireEvent } from "@testing-library/preact";
import type { Balloon, NemuPage, Panel, Point, SoundEffect } from "../../core/nemu";
import { paperFor } from "../../core/paper";

export const b5Paper = paperFor("B5");
/** A B5 page 400 px wide. */
export const pageSize = { pw: 400, ph: 565 };

export function box(x0: number, y0: number, x1: number, y1: number): Point[] {
  return [
    [x1, y0],
    [x0, y0],
    [x0, y1],
    [x1, y1],
  ];
}

export function testPanel(label: string, poly: readonly Point[], extra: Partial<Panel> = {}): Panel {
  return { id: `id-${label}`, label, camera: { shot: "bust", angle: "eye-level" }, weight: null, poly, ...extra };
}

export function testPage(panels: readonly Panel[], page = 1): NemuPage {
  return {
    page,
    note: "",
    panels,
    metrics: { panels: 0, tilted: 0, deform: 0, bleed: 0, fullrun: 0, ratio: 0, cov: 0 },
  };
}

export const speech = (text: string, at: Point, extra: Partial<Balloon> = {}): Balloon => ({
  text,
  at,
  type: "normal",
  tail: null,
  ...extra,
});

export const sound = (text: string, at: Point, extra: Partial<SoundEffect> = {}): SoundEffect => ({
  text,
  at,
  ...extra,
});

/** Pointer events on an element, in client pixels. */
export const pointer = {
  down: (el: Element, x = 0, y = 0) => fireEvent.pointerDown(el, { pointerId: 1, clientX: x, clientY: y, button: 0 }),
  move: (el: Element, x: number, y: number) => fireEvent.pointerMove(el, { pointerId: 1, clientX: x, clientY: y }),
  up: (el: Element, x: number, y: number) => fireEvent.pointerUp(el, { pointerId: 1, clientX: x, clientY: y }),
  cancel: (el: Element, x = 0, y = 0) => fireEvent.pointerCancel(el, { pointerId: 1, clientX: x, clientY: y }),
};

/** The centre of a drawn letter in page fractions, read from its left/top style. */
export function placeOf(el: HTMLElement): [number, number] {
  return [parseFloat(el.style.left) / 100, parseFloat(el.style.top) / 100];
}

/**
 * Makes every observed element report the given content size at once, so
 * views that wait for their measured size draw in tests. Returns the restore.
 */
export function fixedElementSize(width: number, height: number): () => void {
  const original = globalThis.ResizeObserver;
  class FixedSizeObserver {
    constructor(private readonly callback: ResizeObserverCallback) {}
    observe(target: Element) {
      const entry = { target, contentRect: { width, height } } as unknown as ResizeObserverEntry;
      this.callback([entry], this as unknown as ResizeObserver);
    }
    unobserve() {}
    disconnect() {}
  }
  globalThis.ResizeObserver = FixedSizeObserver as unknown as typeof ResizeObserver;
  return () => {
    globalThis.ResizeObserver = original;
  };
}
