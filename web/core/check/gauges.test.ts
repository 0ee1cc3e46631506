import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { NemuPage } from "../nemu";
import { b5, cleanPanels, page, syntheticWork } from "./testing/fixtures";
import {
  formatGauge,
  gaugeBand,
  gaugeInRange,
  gaugePosition,
  gauges,
  gaugeValue,
  type Gauge,
  type GaugeKey,
} from "./gauges";
import type { PageIssueCode, PageReport } from "./issues";
import { checkPage } from "./page";
import { randomPage } from "./testing/randomPages";

function gauge(key: GaugeKey): Gauge {
  return gauges.find((g) => g.key === key)!;
}

describe("the gauge table", () => {
  it("holds the seven gauges in order, with the checker's thresholds as bounds", () => {
    expect(gauges.map((g) => [g.key, g.lo, g.hi, g.min, g.max])).toEqual([
      ["panels", 5, 8, 1, 11],
      ["ratio", 1.1, null, 1, 6],
      ["cov", 0.82, 0.99, 0.6, 1],
      ["deform", null, 3, 0, 6],
      ["fullrun", null, 2, 0, 5],
      ["tilted", null, null, 0, 6],
      ["bleed", null, null, 0, 6],
    ]);
    expect(gauge("ratio").fix).toBe(2);
    expect(gauge("cov").pct).toBe(true);
    expect(gauges.filter((g) => g.fix !== undefined || g.pct).map((g) => g.key)).toEqual(["ratio", "cov"]);
    expect(gauge("panels").label).toEqual({ ja: "コマ数", en: "Panels" });
    expect(gauge("bleed").source.en).toBe(
      "no threshold (zero across the work is flagged; bleeding into the gutter is)",
    );
  });
});

describe("gauge helpers", () => {
  it("places panels: band 0.4 to 0.7, 6 at the middle, 9 out of range", () => {
    const g = gauge("panels");
    expect(gaugeBand(g)).toEqual([0.4, 0.7]);
    expect(gaugePosition(g, 6)).toBe(0.5);
    expect(formatGauge(g, 6)).toBe("6");
    expect(gaugeInRange(g, 9)).toBe(false);
    expect([5, 8].map((v) => gaugeInRange(g, v))).toEqual([true, true]);
    expect([formatGauge(g, g.min), formatGauge(g, g.max)]).toEqual(["1", "11"]);
  });

  it("places the ratio: band open at the top, 1.234 reads 1.23, 0 sits at 0 out of range", () => {
    const g = gauge("ratio");
    const band = gaugeBand(g)!;
    expect(band[0]).toBeCloseTo(0.02, 12);
    expect(band[1]).toBe(1);
    expect(formatGauge(g, 1.234)).toBe("1.23");
    expect(gaugePosition(g, 0)).toBe(0);
    expect(gaugeInRange(g, 0)).toBe(false);
    expect([formatGauge(g, g.min), formatGauge(g, g.max)]).toEqual(["1.00", "6.00"]);
  });

  it("places coverage: 0.845 reads 85%, 0.99 is in range and 0.995 out", () => {
    const g = gauge("cov");
    const band = gaugeBand(g)!;
    expect(band[0]).toBeCloseTo(0.55, 12);
    expect(band[1]).toBeCloseTo(0.975, 12);
    expect(formatGauge(g, 0.845)).toBe("85%");
    expect(formatGauge(g, 0.99)).toBe("99%");
    expect(gaugeInRange(g, 0.99)).toBe(true);
    expect(gaugeInRange(g, 0.995)).toBe(false);
    expect([formatGauge(g, g.min), formatGauge(g, g.max)]).toEqual(["60%", "100%"]);
  });

  it("places deformed panels: band open at the bottom, 3 in range and 4 not", () => {
    const g = gauge("deform");
    expect(gaugeBand(g)).toEqual([0, 0.5]);
    expect(gaugeInRange(g, 3)).toBe(true);
    expect(gaugeInRange(g, 4)).toBe(false);
  });

  it("gives tilted and bleed no band, every value in range, the pin clamped to the scale", () => {
    for (const key of ["tilted", "bleed"] as const) {
      const g = gauge(key);
      expect(gaugeBand(g)).toBeNull();
      expect(gaugeInRange(g, 9)).toBe(true);
      expect(gaugePosition(g, 9)).toBe(1);
      expect(gaugePosition(g, -1)).toBe(0);
    }
  });

  it("reads its metric", () => {
    const report = checkPage(page(cleanPanels()), "rtl", b5);
    expect(gauges.map((g) => gaugeValue(g, report.metrics))).toEqual([
      6,
      report.metrics.ratio,
      report.metrics.cov,
      0,
      0,
      0,
      0,
    ]);
  });
});

describe("gauges agree with the page check", () => {
  const flaggedBy: Partial<Record<GaugeKey, PageIssueCode[]>> = {
    panels: ["single-panel", "panels-too-few", "panels-too-many"],
    ratio: ["area-ratio-flat"],
    cov: ["coverage-low", "coverage-high"],
    deform: ["deform-too-many"],
    fullrun: ["fullwidth-run"],
  };

  function agree(report: PageReport): void {
    for (const g of gauges) {
      const codes = flaggedBy[g.key] ?? [];
      const flagged = report.issues.some((i) => codes.includes(i.code));
      const outside = !gaugeInRange(g, gaugeValue(g, report.metrics));
      // A page without panels has zero metrics, outside some bands, and no issues.
      if (report.metrics.panels === 0) expect(flagged).toBe(false);
      else expect({ key: g.key, outside }).toEqual({ key: g.key, outside: flagged });
    }
  }

  it("on every page of a synthetic work", () => {
    for (const pg of syntheticWork(60, 11).pages) agree(checkPage(pg, "rtl", b5));
  });

  it("on random pages", () => {
    fc.assert(
      fc.property(randomPage(12), (pg: NemuPage) => agree(checkPage(pg, "rtl", b5))),
      { numRuns: 300 },
    );
  });
});
