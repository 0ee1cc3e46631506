// The page check: one page measured against the layout rules, giving its
// issues in a fixed order and its metrics. The page is only read. The rules
// themselves, in their order, are the table in rules/index.ts.

import type { Direction, NemuPage } from "../nemu";
import type { PageIssue, PageMetrics, PageReport } from "./issues";
import { measurePage, pageRules, type PageMeasures } from "./rules";
import { samplePage, type SamplingPass } from "./sampling";
import type { PaperGeometry } from "./geometry";
import { shotMinWidthMm, tiltedEdgeMax, tiltedEdgeMin, type ShotWidthTable } from "./thresholds";

export { coveredSeverity } from "./rules";

/** What the page check reads of a page. */
export type CheckedPage = Pick<NemuPage, "page" | "panels">;

/** The metrics of a page without panels. */
export const zeroMetrics: PageMetrics = Object.freeze({
  panels: 0,
  tilted: 0,
  bleed: 0,
  ratio: 0,
  cov: 0,
  fullrun: 0,
  deform: 0,
  layers: 0,
  runs: Object.freeze([]) as readonly number[],
});

export function checkPage(
  page: CheckedPage,
  direction: Direction,
  paper: PaperGeometry,
  shotTable: ShotWidthTable = shotMinWidthMm,
): PageReport {
  return checkPageWith(samplePage, page, direction, paper, shotTable);
}

/** The page check with the sampling pass given (the reference pass stands in for it in tests). */
export function checkPageWith(
  sampling: SamplingPass,
  page: CheckedPage,
  direction: Direction,
  paper: PaperGeometry,
  shotTable: ShotWidthTable = shotMinWidthMm,
): PageReport {
  if (!hasPanel(page)) return { page: page.page, issues: [], metrics: zeroMetrics };
  const measures = measurePage(sampling, page, direction, paper, shotTable);
  const issues: PageIssue[] = [];
  for (const rule of pageRules) rule(measures, issues);
  return { page: page.page, issues, metrics: metricsOf(measures) };
}

function hasPanel(page: CheckedPage): boolean {
  for (let i = 0; i < page.panels.length; i++) if (!page.panels[i]!.isVoid) return true;
  return false;
}

function metricsOf(m: PageMeasures): PageMetrics {
  let tilted = 0;
  for (let i = 0; i < m.tilts.length; i++) {
    const own = m.tilts[i]!;
    for (let k = 0; k < own.length; k++) if (own[k]! >= tiltedEdgeMin && own[k]! <= tiltedEdgeMax) tilted++;
  }
  let layers = 0;
  for (let i = 0; i < m.panels.length; i++) layers += m.panels[i]!.layers?.length ?? 0;
  let bleed = 0;
  for (let i = 0; i < m.bleeding.length; i++) if (m.bleeding[i]) bleed++;
  const runs: number[] = [];
  for (let i = 0; i < m.runs.length; i++) runs.push(m.runs[i]!.length);
  return {
    panels: m.panels.length,
    tilted,
    bleed,
    ratio: m.ratio,
    cov: m.coverage,
    fullrun: m.fullrun,
    deform: m.deform,
    layers,
    runs,
  };
}
