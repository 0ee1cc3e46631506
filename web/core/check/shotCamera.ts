// The camera that decides a panel's shot: a layer covering the whole panel
// speaks for it, else the panel's own camera.

import type { Camera, Layer, Panel } from "../nemu";
import { layerTolerance } from "./thresholds";

const wholePanel = [0, 0, 1, 1] as const;

/** A layer's rectangle; an empty one means the whole panel. */
export function layerRect(layer: Pick<Layer, "rect">): readonly number[] {
  // Typed as four numbers, but a document read from elsewhere may hold any list.
  const rect: readonly number[] = layer.rect;
  return rect.length === 0 ? wholePanel : rect;
}

export function hasFourNumbers(rect: readonly unknown[]): rect is readonly [number, number, number, number] {
  return rect.length === 4 && rect.every((v) => typeof v === "number");
}

/** Whether a layer rectangle covers its whole panel box, within the checker's tolerance. */
export function coversPanel(rect: readonly number[]): boolean {
  if (!hasFourNumbers(rect)) return false;
  const [x, y, w, h] = rect;
  return x <= layerTolerance && y <= layerTolerance && w >= 1 - layerTolerance && h >= 1 - layerTolerance;
}

export function shotCamera(panel: Pick<Panel, "camera" | "layers">): Camera | null {
  for (const layer of panel.layers ?? []) {
    if (coversPanel(layerRect(layer))) return layer.camera ?? panel.camera ?? null;
  }
  return panel.camera ?? null;
}
