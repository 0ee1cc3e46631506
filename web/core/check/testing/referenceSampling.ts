// The sampling pass written the obvious way: every sample against every
// polygon. Slow; kept as the yardstick the fast pass is tested and timed
// against.

import { pointInPolygon, type PaperGeometry, type Polygon } from "../geometry";
import { inPlate, sampleX, sampleY, samplingColumns, type SamplingPass } from "../sampling";
import { samplingRows } from "../thresholds";

export const referenceSamplePage: SamplingPass = (
  polygons: readonly Polygon[],
  ranks: readonly number[],
  voids: readonly Polygon[],
  paper: PaperGeometry,
) => {
  const columns = samplingColumns(paper);
  const inside = polygons.map(() => 0);
  const top = polygons.map(() => 0);
  let live = 0;
  let covered = 0;
  for (let r = 0; r < samplingRows; r++) {
    for (let c = 0; c < columns; c++) {
      const point = [sampleX(c, columns), sampleY(r)] as const;
      const isLive = inPlate(point[0], point[1], paper) && !voids.some((v) => pointInPolygon(point, v));
      if (isLive) live++;
      let topPanel = -1;
      polygons.forEach((polygon, q) => {
        if (!pointInPolygon(point, polygon)) return;
        inside[q]!++;
        if (topPanel < 0 || ranks[q]! > ranks[topPanel]!) topPanel = q;
      });
      if (topPanel >= 0) {
        top[topPanel]!++;
        if (isLive) covered++;
      }
    }
  }
  return { inside, top, live, covered };
};
