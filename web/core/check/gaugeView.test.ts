import { describe, expect, it } from "vitest";
import { gaugeRangeText, gaugeTrack } from "./gaugeView";
import { gauges, type Gauge, type GaugeKey } from "./gauges";

const gauge = (key: GaugeKey): Gauge => gauges.find((g) => g.key === key)!;

describe("gaugeTrack", () => {
  it("draws lo 5, hi 8 on 1..11 as a band from 40 % to 70 %, and 9 at 80 % out of range", () => {
    expect(gaugeTrack(gauge("panels"), 9)).toEqual({
      band: { start: 40, end: 70, open: false },
      pin: 80,
      inRange: false,
    });
    expect(gaugeTrack(gauge("panels"), 6).inRange).toBe(true);
  });

  it("marks a band open on a side without a threshold, and draws none without any", () => {
    expect(gaugeTrack(gauge("deform"), 1).band).toEqual({ start: 0, end: 50, open: true });
    expect(gaugeTrack(gauge("ratio"), 2).band).toMatchObject({ end: 100, open: true });
    expect(gaugeTrack(gauge("tilted"), 9)).toEqual({ band: null, pin: 100, inRange: true });
  });
});

describe("gaugeRangeText", () => {
  it.each<[GaugeKey, string, string]>([
    ["panels", "落ち着く範囲 5–8", "Settles within 5–8"],
    // The thresholds take the value's own format: a percentage, two decimals.
    ["cov", "落ち着く範囲 82%–99%", "Settles within 82%–99%"],
    ["ratio", "下限 1.10", "min 1.10"],
    ["deform", "上限 3", "max 3"],
    ["bleed", "基準なし", "no threshold"],
  ])("%s reads %s / %s", (key, ja, en) => {
    expect(gaugeRangeText(gauge(key), "ja")).toBe(ja);
    expect(gaugeRangeText(gauge(key), "en")).toBe(en);
  });
});
