// The findings of the checker. An issue is a `code` followed by that code's
// fields in a fixed order; panels are named by label. Issues carry no
// severity level: each one is a single flag for the author.

import type { Angle, Shot } from "../nemu";

export type CoveredSeverity = "gone" | "mostly" | "partly";
export type GutterSide = "left" | "right";

export interface TiltEntry {
  readonly panel: string;
  readonly tilt: number;
}

export type PageIssue =
  | { readonly code: "single-panel" }
  | { readonly code: "panels-too-few"; readonly panels: number }
  | { readonly code: "panels-too-many"; readonly panels: number }
  | { readonly code: "fullwidth-run"; readonly run: number }
  | { readonly code: "stacking-order"; readonly lower: string; readonly upper: string }
  | { readonly code: "coverage-low"; readonly coverage: number }
  | { readonly code: "coverage-high"; readonly coverage: number }
  | { readonly code: "panel-absent"; readonly panel: string }
  | {
      readonly code: "panel-covered";
      readonly panel: string;
      readonly hidden: number;
      readonly severity: CoveredSeverity;
    }
  | { readonly code: "covered-panels-many"; readonly covered: number }
  | { readonly code: "panel-too-short"; readonly panel: string; readonly heightMm: number }
  | { readonly code: "panel-too-short-for-balloon"; readonly panel: string; readonly heightMm: number }
  | {
      readonly code: "shot-too-narrow";
      readonly panel: string;
      readonly widthMm: number;
      readonly needMm: number;
      readonly shot: Shot;
      readonly angle: Angle;
    }
  | { readonly code: "deform-too-many"; readonly deform: number }
  | { readonly code: "tilt-not-shared"; readonly tilts: readonly TiltEntry[] }
  | { readonly code: "frameless-alone"; readonly panel: string }
  | { readonly code: "frameless-with-layers"; readonly panel: string }
  | {
      readonly code: "layer-rect-invalid";
      readonly panel: string;
      readonly index: number;
      readonly rect: readonly number[];
    }
  | {
      readonly code: "layer-out-of-panel";
      readonly panel: string;
      readonly index: number;
      readonly rect: readonly number[];
    }
  | { readonly code: "bleed-balloon-outside"; readonly panel: string; readonly text: string }
  | { readonly code: "bleed-to-gutter"; readonly panel: string; readonly side: GutterSide }
  | { readonly code: "junction-crowded"; readonly at: readonly [number, number]; readonly corners: number }
  | { readonly code: "tier-border-tilted" }
  | { readonly code: "vcuts-aligned"; readonly pairs: number }
  | { readonly code: "balloon-without-reserve"; readonly panel: string }
  | { readonly code: "area-ratio-flat"; readonly ratio: number }
  | { readonly code: "biggest-is-wide"; readonly panel: string; readonly shot: Shot; readonly angle: Angle }
  | { readonly code: "reading-order-back"; readonly from: string; readonly to: string };

export type WorkIssue =
  | { readonly code: "template-last-panel"; readonly pages: number; readonly total: number }
  | { readonly code: "same-tier-shape"; readonly shape: readonly number[] }
  | { readonly code: "no-deform-at-all" }
  | { readonly code: "no-bleed-at-all" }
  | { readonly code: "area-ratio-flat-doc"; readonly median: number };

export type Issue = PageIssue | WorkIssue;
export type PageIssueCode = PageIssue["code"];
export type WorkIssueCode = WorkIssue["code"];
export type IssueCode = Issue["code"];

/** Every page code, in the order the page check emits them (its rules run in the order of rules/index.ts). */
export const pageIssueCodes: readonly PageIssueCode[] = Object.freeze([
  "single-panel",
  "panels-too-few",
  "panels-too-many",
  "fullwidth-run",
  "stacking-order",
  "coverage-low",
  "coverage-high",
  "panel-absent",
  "panel-covered",
  "covered-panels-many",
  "panel-too-short",
  "panel-too-short-for-balloon",
  "shot-too-narrow",
  "deform-too-many",
  "tilt-not-shared",
  "frameless-alone",
  "frameless-with-layers",
  "layer-rect-invalid",
  "layer-out-of-panel",
  "bleed-balloon-outside",
  "bleed-to-gutter",
  "junction-crowded",
  "tier-border-tilted",
  "vcuts-aligned",
  "balloon-without-reserve",
  "area-ratio-flat",
  "biggest-is-wide",
  "reading-order-back",
] as const);

/** Every work code, in the order the work check emits them. */
export const workIssueCodes: ReadonlySet<IssueCode> = new Set<WorkIssueCode>([
  "template-last-panel",
  "same-tier-shape",
  "no-deform-at-all",
  "no-bleed-at-all",
  "area-ratio-flat-doc",
]);

export function isWorkIssue(issue: Issue): issue is WorkIssue {
  return workIssueCodes.has(issue.code);
}

/** Page-wide metrics of one page; nothing is rounded. */
export interface PageMetrics {
  readonly panels: number;
  readonly tilted: number;
  readonly bleed: number;
  readonly ratio: number;
  readonly cov: number;
  readonly fullrun: number;
  readonly deform: number;
  readonly layers: number;
  readonly runs: readonly number[];
}

export interface PageReport {
  readonly page: number;
  readonly issues: readonly PageIssue[];
  readonly metrics: PageMetrics;
}

export interface CheckReport {
  readonly pages: readonly PageReport[];
  readonly document: readonly WorkIssue[];
  readonly total: number;
}
