// Rules on panels that bleed past the trim.

import { gutterSide } from "../../layout";
import { inPlate } from "../sampling";
import type { PageRule } from "./rule";

/** A bleeding panel's balloons must stay inside the plate, or trimming cuts them. */
export const bleedBalloonsInside: PageRule = ({ panels, labels, extents, bleeding, paper }, issues) => {
  for (let i = 0; i < panels.length; i++) {
    if (!bleeding[i]) continue;
    const e = extents[i]!;
    const width = e.maxX - e.minX;
    const height = e.maxY - e.minY;
    for (const balloon of panels[i]!.balloons ?? []) {
      const x = e.minX + balloon.at[0] * width;
      const y = e.minY + balloon.at[1] * height;
      if (!inPlate(x, y, paper)) {
        issues.push({ code: "bleed-balloon-outside", panel: labels[i]!, text: balloon.text });
        break;
      }
    }
  }
};

/** Art bleeding into the gutter disappears into the binding. */
export const bleedNotToGutter: PageRule = ({ pageNo, direction, labels, extents, bleeding }, issues) => {
  const side = gutterSide(pageNo, direction);
  for (let i = 0; i < labels.length; i++) {
    if (!bleeding[i]) continue;
    const e = extents[i]!;
    if ((side === "left" && e.minX < 0) || (side === "right" && e.maxX > 1)) {
      issues.push({ code: "bleed-to-gutter", panel: labels[i]!, side });
    }
  }
};
