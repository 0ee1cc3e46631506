// Rules on each panel's size; panels in a run of small squares are exempt.

import { shotCamera } from "../shotCamera";
import { minBalloonPanelHeightMm, minPanelHeightMm } from "../thresholds";
import type { PageRule } from "./rule";

export const heights: PageRule = ({ labels, exempt, sizes, withBalloon }, issues) => {
  for (let i = 0; i < labels.length; i++) {
    if (exempt.has(i)) continue;
    const heightMm = sizes[i]![1];
    if (heightMm < minPanelHeightMm) issues.push({ code: "panel-too-short", panel: labels[i]!, heightMm });
    else if (withBalloon[i] && heightMm < minBalloonPanelHeightMm) {
      issues.push({ code: "panel-too-short-for-balloon", panel: labels[i]!, heightMm });
    }
  }
};

/** Each shot needs a panel of some width. */
export const shotWidths: PageRule = ({ panels, labels, exempt, sizes, shotTable }, issues) => {
  for (let i = 0; i < panels.length; i++) {
    if (exempt.has(i)) continue;
    const camera = shotCamera(panels[i]!);
    if (!camera) continue;
    const needMm = shotTable[camera.shot];
    if (needMm === undefined) continue;
    const widthMm = sizes[i]![0];
    if (widthMm < needMm) {
      issues.push({
        code: "shot-too-narrow",
        panel: labels[i]!,
        widthMm,
        needMm,
        shot: camera.shot,
        angle: camera.angle,
      });
    }
  }
};
