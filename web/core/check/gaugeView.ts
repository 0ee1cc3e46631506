// What a gauge row draws, in the units the view uses: the band and the pin
// in percent of the track, and the caption of the accepted range.

import { textOf, type Lang } from "../texts";
import { formatGauge, gaugeBand, gaugeInRange, gaugePosition, type Gauge } from "./gauges";

export interface GaugeTrack {
  /** The accepted band in percent of the track, or null without any threshold. */
  readonly band: { readonly start: number; readonly end: number; readonly open: boolean } | null;
  /** The value's position in percent of the track. */
  readonly pin: number;
  readonly inRange: boolean;
}

export function gaugeTrack(gauge: Gauge, value: number): GaugeTrack {
  const band = gaugeBand(gauge);
  return {
    band:
      band === null ? null : { start: band[0] * 100, end: band[1] * 100, open: gauge.lo === null || gauge.hi === null },
    pin: gaugePosition(gauge, value) * 100,
    inRange: gaugeInRange(gauge, value),
  };
}

/**
 * The caption under the track. The thresholds are written the way the value
 * is, so a coverage range reads 82%–99% beside a value of 95%, not 0.82–0.99.
 */
export function gaugeRangeText(gauge: Gauge, lang: Lang): string {
  const { lo, hi } = gauge;
  if (lo === null && hi === null) return textOf("noThreshold", lang);
  if (lo === null) return `${textOf("maxOf", lang)} ${formatGauge(gauge, hi!)}`;
  if (hi === null) return `${textOf("minOf", lang)} ${formatGauge(gauge, lo)}`;
  return `${textOf("settleRange", lang)} ${formatGauge(gauge, lo)}–${formatGauge(gauge, hi)}`;
}
