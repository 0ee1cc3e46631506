// Rules on what is drawn in each panel: its frame, its layers, and the area
// kept free for its balloons.

import { hasFourNumbers, layerRect } from "../shotCamera";
import { layerTolerance } from "../thresholds";
import type { PageRule } from "./rule";

function isWholePanelRect(rect: readonly number[]): boolean {
  return rect.length === 4 && rect[0] === 0 && rect[1] === 0 && rect[2] === 1 && rect[3] === 1;
}

/** A frameless panel belongs next to a run of small squares. */
export const framelessBesideRun: PageRule = ({ panels, labels, runs }, issues) => {
  const n = panels.length;
  const runNeighbours = new Set<number>();
  for (const run of runs) {
    const first = run[0]!;
    const last = run[run.length - 1]!;
    if (first - 1 >= 0) runNeighbours.add(first - 1);
    if (last + 1 < n) runNeighbours.add(last + 1);
  }
  for (let i = 0; i < n; i++) {
    if (panels[i]!.frame === "none" && !runNeighbours.has(i))
      issues.push({ code: "frameless-alone", panel: labels[i]! });
  }
};

export const layers: PageRule = ({ panels, labels }, issues) => {
  for (let i = 0; i < panels.length; i++) {
    const panel = panels[i]!;
    const rects = (panel.layers ?? []).map(layerRect);
    if (panel.frame === "none" && rects.some((rect) => !isWholePanelRect(rect))) {
      issues.push({ code: "frameless-with-layers", panel: labels[i]! });
    }
    rects.forEach((rect, index) => {
      if (!hasFourNumbers(rect) || rect[2] <= 0 || rect[3] <= 0) {
        issues.push({ code: "layer-rect-invalid", panel: labels[i]!, index, rect });
        return;
      }
      const x = rect[0];
      const y = rect[1];
      if (Math.min(x, y) < -layerTolerance || x + rect[2] > 1 + layerTolerance || y + rect[3] > 1 + layerTolerance) {
        issues.push({ code: "layer-out-of-panel", panel: labels[i]!, index, rect });
      }
    });
  }
};

/** A panel with balloons needs an area of its art kept free for them. */
export const balloonReserve: PageRule = ({ panels, labels, withBalloon }, issues) => {
  for (let i = 0; i < panels.length; i++) {
    if (withBalloon[i] && (panels[i]!.reserve?.length ?? 0) === 0) {
      issues.push({ code: "balloon-without-reserve", panel: labels[i]! });
    }
  }
};
