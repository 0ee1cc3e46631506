// Check gauges: a page's metrics shown on fixed scales with the band the page
// rules accept. A side without a threshold stays open; the bounds are the
// checker's own thresholds, so a value outside a band is a value the page
// check flags.

import type { TextPair } from "../texts";
import { formatDecimals, formatShortest } from "./format";
import type { PageMetrics } from "./issues";
import {
  maxCoverage,
  maxDeformPerPage,
  maxFullWidthRun,
  minAreaRatio,
  minCoverage,
  panelsMax,
  panelsMin,
} from "./thresholds";

export type GaugeKey = "panels" | "ratio" | "cov" | "deform" | "fullrun" | "tilted" | "bleed";

export interface Gauge {
  readonly key: GaugeKey;
  readonly label: TextPair;
  /** Lowest accepted value, or null for no lower bound. */
  readonly lo: number | null;
  /** Highest accepted value, or null for no upper bound. */
  readonly hi: number | null;
  /** Ends of the scale. */
  readonly min: number;
  readonly max: number;
  /** Decimals of the value text. */
  readonly fix?: 2;
  /** The value is a share, shown as a percentage. */
  readonly pct?: true;
  /** Where the thresholds come from. */
  readonly source: TextPair;
}

export const gauges: readonly Gauge[] = Object.freeze([
  {
    key: "panels",
    label: { ja: "コマ数", en: "Panels" },
    lo: panelsMin,
    hi: panelsMax,
    min: 1,
    max: 11,
    source: { ja: "前身の PANELS_MIN / PANELS_MAX", en: "PANELS_MIN / PANELS_MAX" },
  },
  {
    key: "ratio",
    label: { ja: "大小の比", en: "Size spread" },
    lo: minAreaRatio,
    hi: null,
    min: 1,
    max: 6,
    fix: 2,
    source: { ja: "前身の MIN_AREA_RATIO（上限は前身にも無い）", en: "MIN_AREA_RATIO (no upper bound)" },
  },
  {
    key: "cov",
    label: { ja: "被覆", en: "Coverage" },
    lo: minCoverage,
    hi: maxCoverage,
    min: 0.6,
    max: 1,
    pct: true,
    source: { ja: "前身の MIN_COVERAGE / MAX_COVERAGE", en: "MIN_COVERAGE / MAX_COVERAGE" },
  },
  {
    key: "deform",
    label: { ja: "変形コマ", en: "Deformed" },
    lo: null,
    hi: maxDeformPerPage,
    min: 0,
    max: 6,
    source: {
      ja: "前身の MAX_DEFORM_PER_PAGE（ページの下限は無い。作品で 0 だと咎められる）",
      en: "MAX_DEFORM_PER_PAGE (no per-page lower bound; zero across the work is flagged)",
    },
  },
  {
    key: "fullrun",
    label: { ja: "全幅の連続", en: "Full-width run" },
    lo: null,
    hi: maxFullWidthRun,
    min: 0,
    max: 5,
    source: { ja: "前身の MAX_RUN_FULLWIDTH", en: "MAX_RUN_FULLWIDTH" },
  },
  {
    key: "tilted",
    label: { ja: "斜めのコマ", en: "Tilted" },
    lo: null,
    hi: null,
    min: 0,
    max: 6,
    source: {
      ja: "基準なし（数えるだけ。見るのは傾きの角度と辺の共有）",
      en: "no threshold (counted only; the angle and shared edges are what is judged)",
    },
  },
  {
    key: "bleed",
    label: { ja: "断ち切り", en: "Bleed" },
    lo: null,
    hi: null,
    min: 0,
    max: 6,
    source: {
      ja: "基準なし（作品で 0 だと咎められる。ノド側へ断ち切ると指摘）",
      en: "no threshold (zero across the work is flagged; bleeding into the gutter is)",
    },
  },
] satisfies Gauge[]);

export function gaugeValue(gauge: Gauge, metrics: PageMetrics): number {
  return metrics[gauge.key];
}

/** Both bounds count as inside. */
export function gaugeInRange(gauge: Gauge, value: number): boolean {
  return !((gauge.lo !== null && value < gauge.lo) || (gauge.hi !== null && value > gauge.hi));
}

/** Where the value sits on the scale, clamped to 0 … 1. */
export function gaugePosition(gauge: Gauge, value: number): number {
  const at = (value - gauge.min) / (gauge.max - gauge.min);
  return Math.min(1, Math.max(0, at));
}

/** The accepted band on the scale, open (0 or 1) on a side without a bound; null without any bound. */
export function gaugeBand(gauge: Gauge): [number, number] | null {
  if (gauge.lo === null && gauge.hi === null) return null;
  return [
    gauge.lo === null ? 0 : gaugePosition(gauge, gauge.lo),
    gauge.hi === null ? 1 : gaugePosition(gauge, gauge.hi),
  ];
}

/**
 * The value's text. A percentage is the whole number nearest to value × 100
 * with a tie going up (84.5 gives 85) — its own rule, apart from the
 * messages' decimals.
 */
export function formatGauge(gauge: Gauge, value: number): string {
  if (gauge.pct) return `${Math.round(value * 100)}%`;
  if (gauge.fix !== undefined) return formatDecimals(value, gauge.fix);
  return formatShortest(value);
}
