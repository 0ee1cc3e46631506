// Rules on the page as a whole: how many panels, how much they cover, how
// their sizes spread.

import { isWideCamera } from "../../nemu";
import { maxCoverage, maxFullWidthRun, minAreaRatio, minCoverage, panelsMax, panelsMin } from "../thresholds";
import type { PageRule } from "./rule";

export const panelCount: PageRule = ({ panels }, issues) => {
  const n = panels.length;
  if (n === 1) issues.push({ code: "single-panel" });
  else if (n < panelsMin) issues.push({ code: "panels-too-few", panels: n });
  else if (n > panelsMax) issues.push({ code: "panels-too-many", panels: n });
};

export const fullWidthRun: PageRule = ({ fullrun }, issues) => {
  if (fullrun > maxFullWidthRun) issues.push({ code: "fullwidth-run", run: fullrun });
};

export const plateCoverage: PageRule = ({ coverage }, issues) => {
  if (coverage < minCoverage) issues.push({ code: "coverage-low", coverage });
  else if (coverage > maxCoverage) issues.push({ code: "coverage-high", coverage });
};

export const areaSpread: PageRule = ({ ratio }, issues) => {
  if (ratio < minAreaRatio) issues.push({ code: "area-ratio-flat", ratio });
};

/** The largest panel should not be a wide shot. */
export const biggestNotWide: PageRule = ({ panels, labels, sampled }, issues) => {
  let biggest = 0;
  for (let i = 1; i < panels.length; i++) if (sampled.inside[i]! > sampled.inside[biggest]!) biggest = i;
  const camera = panels[biggest]!.camera;
  if (camera && isWideCamera(camera)) {
    issues.push({ code: "biggest-is-wide", panel: labels[biggest]!, shot: camera.shot, angle: camera.angle });
  }
};
