// Rules on the order the panels are read in.

import { vertexMean } from "../geometry";
import { readingBackAcross, readingBackUp } from "../thresholds";
import type { PageRule } from "./rule";

/** The next panel must not lie back up the page against the reading direction. */
export const readingForward: PageRule = ({ polys, labels, direction }, issues) => {
  const sign = direction === "ltr" ? -1 : 1;
  const means = polys.map(vertexMean);
  for (let i = 0; i + 1 < polys.length; i++) {
    const from = means[i]!;
    const to = means[i + 1]!;
    if (sign * (to[0] - from[0]) > readingBackAcross && to[1] < from[1] - readingBackUp) {
      issues.push({ code: "reading-order-back", from: labels[i]!, to: labels[i + 1]! });
    }
  }
};
