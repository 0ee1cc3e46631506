// The page rules in the order their issues are reported.

import { balloonReserve, framelessBesideRun, layers } from "./art";
import { bleedBalloonsInside, bleedNotToGutter } from "./bleeds";
import { areaSpread, biggestNotWide, fullWidthRun, panelCount, plateCoverage } from "./counts";
import { junctionNotCrowded, verticalCutsStaggered } from "./cuts";
import { stackingOrder, visibility } from "./overlap";
import { readingForward } from "./reading";
import type { PageRule } from "./rule";
import { heights, shotWidths } from "./sizes";
import { deformedCount, slantsShared, tierBorderLevel } from "./slants";

export { measurePage, type PageMeasures } from "./measures";
export { coveredSeverity } from "./overlap";
export type { PageRule } from "./rule";

export const pageRules: readonly PageRule[] = Object.freeze([
  panelCount,
  fullWidthRun,
  stackingOrder,
  plateCoverage,
  visibility,
  heights,
  shotWidths,
  deformedCount,
  slantsShared,
  framelessBesideRun,
  layers,
  bleedBalloonsInside,
  bleedNotToGutter,
  junctionNotCrowded,
  tierBorderLevel,
  verticalCutsStaggered,
  balloonReserve,
  areaSpread,
  biggestNotWide,
  readingForward,
]);
