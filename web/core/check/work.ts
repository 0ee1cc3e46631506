// The work check: every page checked, plus the findings no single page shows.
//
// The studio runs this at start, on every work switch and after every stored
// lettering edit, on the page's only thread. Documents are immutable values
// and an edit shares every page it leaves alone, so a page's report is kept
// against the page record itself and a re-check measures only new pages.

import type { Direction, Nemu, NemuPage, PageSize } from "../nemu";
import { paperFor } from "../paper";
import { bleeds, clippedWidthShare, polygonArea, type PaperGeometry, type Polygon } from "./geometry";
import type { CheckReport, Issue, PageReport, WorkIssue } from "./issues";
import { checkPage, checkPageWith, type CheckedPage } from "./page";
import type { SamplingPass } from "./sampling";
import { tierShape } from "./tiers";
import {
  fullWidthShare,
  minWorkAreaRatio,
  shotMinWidthMm,
  workMedianMinPages,
  workMinPages,
  type ShotWidthTable,
} from "./thresholds";

/** What the work check reads of a work. */
export interface CheckedWork {
  readonly meta: { readonly direction?: Direction; readonly pageSize: PageSize };
  readonly pages: readonly CheckedPage[];
}

/** Whether the page ends on a full-width, bleeding panel that is also its largest. */
export function isTemplateLastPanel(page: Pick<NemuPage, "panels">): boolean {
  const panels = page.panels;
  if (panels.length === 0) return false;
  const last = panels[panels.length - 1]!.poly;
  // The largest area, as Math.max gives it: not a number if any area is not.
  let largest = -Infinity;
  for (let i = 0; i < panels.length; i++) {
    const area = polygonArea(panels[i]!.poly);
    if (area > largest || Number.isNaN(area)) largest = area;
  }
  return bleeds(last) && clippedWidthShare(last) >= fullWidthShare && polygonArea(last) === largest;
}

/** The labels of the panels an issue points at, possibly none. */
export function issuePanels(issue: Issue): string[] {
  switch (issue.code) {
    case "panel-absent":
    case "panel-covered":
    case "panel-too-short":
    case "panel-too-short-for-balloon":
    case "shot-too-narrow":
    case "frameless-alone":
    case "frameless-with-layers":
    case "layer-rect-invalid":
    case "layer-out-of-panel":
    case "bleed-balloon-outside":
    case "bleed-to-gutter":
    case "balloon-without-reserve":
    case "biggest-is-wide":
      return [issue.panel];
    case "stacking-order":
      return [issue.lower, issue.upper];
    case "reading-order-back":
      return [issue.from, issue.to];
    case "tilt-not-shared":
      return issue.tilts.map((t) => t.panel);
    default:
      return [];
  }
}

/** What the work check needs of one page. */
interface PageFacts {
  readonly report: PageReport;
  readonly template: boolean;
  /** The tier shape, all panels (void ones too) counted. */
  readonly shape: string;
  readonly shapeCounts: readonly number[];
}

interface CachedFacts {
  readonly key: string;
  readonly facts: PageFacts;
}

// Kept per page record and per way of checking it; a page dropped by the
// studio takes its entries with it.
const factsCache = new WeakMap<object, CachedFacts>();
const tableIds = new WeakMap<object, number>();
let nextTableId = 1;

function tableId(table: ShotWidthTable): number {
  let id = tableIds.get(table);
  if (id === undefined) {
    id = nextTableId++;
    tableIds.set(table, id);
  }
  return id;
}

function pageFacts(
  page: CheckedPage,
  direction: Direction,
  paper: PaperGeometry,
  shotTable: ShotWidthTable,
  sampling: SamplingPass | null,
  key: string,
): PageFacts {
  const measure = (): PageFacts => {
    const polys: Polygon[] = [];
    for (let i = 0; i < page.panels.length; i++) polys.push(page.panels[i]!.poly);
    const shapeCounts = tierShape(polys);
    return {
      report: sampling
        ? checkPageWith(sampling, page, direction, paper, shotTable)
        : checkPage(page, direction, paper, shotTable),
      template: isTemplateLastPanel(page),
      shape: shapeCounts.join(","),
      shapeCounts,
    };
  };
  if (sampling) return measure();
  const known = factsCache.get(page);
  if (known && known.key === key) return known.facts;
  const facts = measure();
  factsCache.set(page, { key, facts });
  return facts;
}

export function checkWork(
  work: CheckedWork,
  paper: PaperGeometry = paperFor(work.meta.pageSize),
  shotTable: ShotWidthTable = shotMinWidthMm,
): CheckReport {
  return checkWorkWith(null, work, paper, shotTable);
}

/**
 * The work check with a stand-in sampling pass, measuring every page afresh
 * (the yardstick the tests and the benchmark compare against); null means the
 * studio's own pass with its per-page memory.
 */
export function checkWorkWith(
  sampling: SamplingPass | null,
  work: CheckedWork,
  paper: PaperGeometry = paperFor(work.meta.pageSize),
  shotTable: ShotWidthTable = shotMinWidthMm,
): CheckReport {
  const direction: Direction = work.meta.direction ?? "rtl";
  // What else a page's report depends on, as one text compared against the remembered one.
  const key = `${direction}|${paper.trimMm[0]}|${paper.trimMm[1]}|${paper.insetX}|${paper.insetY}|${tableId(shotTable)}`;
  const facts = work.pages.map((page) => pageFacts(page, direction, paper, shotTable, sampling, key));
  const pages = facts.map((f) => f.report);

  let bleeding = 0;
  let deformed = 0;
  let pageIssues = 0;
  let templatePages = 0;
  const shapes = new Set<string>();
  let lastShape: readonly number[] = [];
  for (const f of facts) {
    bleeding += f.report.metrics.bleed;
    deformed += f.report.metrics.deform;
    pageIssues += f.report.issues.length;
    if (f.template) templatePages++;
    shapes.add(f.shape);
    lastShape = f.shapeCounts;
  }

  const workIssues: WorkIssue[] = [];
  const total = facts.length;
  if (total >= workMinPages && templatePages >= total - 1) {
    workIssues.push({ code: "template-last-panel", pages: templatePages, total });
  }
  if (total >= workMinPages && shapes.size === 1) workIssues.push({ code: "same-tier-shape", shape: lastShape });
  if (deformed === 0) workIssues.push({ code: "no-deform-at-all" });
  if (bleeding === 0) workIssues.push({ code: "no-bleed-at-all" });
  const ratios = pages
    .map((p) => p.metrics.ratio)
    .filter((r) => r !== 0)
    .sort((a, b) => a - b);
  if (ratios.length >= workMedianMinPages) {
    const median = ratios[Math.trunc(ratios.length / 2)]!;
    if (median < minWorkAreaRatio) workIssues.push({ code: "area-ratio-flat-doc", median });
  }
  return { pages, document: workIssues, total: pageIssues + workIssues.length };
}

/** The studio's way in: the work's own direction and page size, the default shot table. */
export function checkNemu(nemu: Nemu): CheckReport {
  return checkWork({ meta: { direction: nemu.meta.direction, pageSize: nemu.meta.pageSize }, pages: nemu.pages });
}
