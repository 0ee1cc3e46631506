import { describe, expect, it } from "vitest";
import {
  balloonSeed,
  balloonStyles,
  fitBalloon,
  noise,
  outlinePath,
  outlineRings,
  pointText,
  seedHash,
  segmentCount,
  tailVectors,
  thoughtBubbles,
  type BalloonStyle,
} from "./balloons";

function style(type: string): BalloonStyle {
  const s = balloonStyles[type as keyof typeof balloonStyles];
  if (s === undefined) throw new Error(`no style ${type}`);
  return s;
}

const count = (path: string, command: string) => path.split(` ${command} `).length - 1;

describe("balloonStyles", () => {
  it("has a style for every outlined type and none for narration boxes or bare text", () => {
    expect(Object.keys(balloonStyles).sort()).toEqual(["cloud", "cloud2", "normal", "shout", "spiky", "thought"]);
    expect(balloonStyles.mono).toBeUndefined();
    expect(balloonStyles.none).toBeUndefined();
  });

  it("aims the diagonals at ±0.7 without normalising them", () => {
    expect(tailVectors["bottom-left"]).toEqual([-0.7, 0.7]);
    expect(tailVectors["top-right"]).toEqual([0.7, -0.7]);
    expect(Object.keys(tailVectors)).toHaveLength(8);
  });
});

describe("fitBalloon", () => {
  it("gives the worked example for a 100 × 40 text box with a plain balloon", () => {
    const box = fitBalloon(100, 40, style("normal"));
    expect(box).not.toBeNull();
    expect(box!.w).toBeCloseTo(174.31, 2);
    expect(box!.h).toBeCloseTo(74.96, 2);
    expect(box!.padX).toBeCloseTo(37.16, 2);
    expect(box!.padY).toBeCloseTo(17.48, 2);
  });

  it.each([
    [0, 40],
    [100, 0],
  ])("has no box for a %i × %i text", (tw, th) => {
    expect(fitBalloon(tw, th, style("normal"))).toBeNull();
  });

  it("limits the aspect of the ellipse to 2.4 before the margins, in both directions", () => {
    // With share 1 and margin 0 the box is exactly twice the clamped half-axes.
    const bare: BalloonStyle = { kind: "poly", amp: 0 };
    const wide = fitBalloon(300, 10, bare)!;
    expect(wide.w / wide.h).toBeCloseTo(2.4, 10);
    const tall = fitBalloon(10, 300, bare)!;
    expect(tall.h / tall.w).toBeCloseTo(2.4, 10);
    const moderate = fitBalloon(200, 100, bare)!;
    expect(moderate.w / moderate.h).toBeCloseTo(2, 10);
  });

  it("grows margins from the box of the previous pass for arcs and spikes", () => {
    // Worked by hand: rx = 50·√2·1.12, ry = 25·√2·1.12; four passes of
    // W = 2(rx/0.93 + m·0.085) with m the smaller side of the previous pass.
    const rx = 50 * Math.SQRT2 * 1.12;
    const ry = 25 * Math.SQRT2 * 1.12;
    let w = 2 * rx;
    let h = 2 * ry;
    for (let i = 0; i < 4; i++) {
      const m = Math.min(w, h);
      w = 2 * (rx / 0.93 + m * 0.085);
      h = 2 * (ry / 0.93 + m * 0.085);
    }
    const box = fitBalloon(100, 50, style("cloud"))!;
    expect(box.w).toBeCloseTo(w, 9);
    expect(box.h).toBeCloseTo(h, 9);
    const doubled = fitBalloon(100, 50, style("cloud2"))!;
    expect(doubled.w).toBeGreaterThan(box.w);
  });
});

describe("seeds and noise", () => {
  it.each([
    ["", 7],
    ["abc", 4918],
    ["abcnormal0.25,0.62", 12259],
  ])("seedHash(%j) = %i", (text, want) => {
    expect(seedHash(text)).toBe(want);
  });

  it("hashes the text, the type and the anchor written shortest", () => {
    expect(balloonSeed("abc", "normal", [0.25, 0.62])).toBe(12259);
    expect(balloonSeed("x", "shout", [1, 0])).toBe(seedHash("xshout1,0"));
    expect(balloonSeed("x", "shout", [0.1 + 0.2, 0])).toBe(seedHash("xshout0.30000000000000004,0"));
  });

  it("stays in [-1, 1) and is -1 at seed 0, index 0", () => {
    expect(noise(0, 0)).toBe(-1);
    for (let i = 0; i < 500; i++) {
      const n = noise(12259, i);
      expect(n).toBeGreaterThanOrEqual(-1);
      expect(n).toBeLessThan(1);
    }
  });
});

describe("pointText", () => {
  it.each([
    [[0.25, -0.25], "0.3 -0.3"],
    [[1.04, 7], "1.0 7.0"],
    [[12.96, 0.05], "13.0 0.1"],
    // 0.35 is stored just below 0.35, so it is not a tie.
    [[0.35, 2.45], "0.3 2.5"],
    // A tip just above or left of the box keeps its sign, as fixed-point text does.
    [[-0.04, -0], "-0.0 0.0"],
  ] as const)("writes %j as %j", (p, want) => {
    expect(pointText(p)).toBe(want);
  });
});

describe("segmentCount", () => {
  it("uses Ramanujan's perimeter and never goes below six", () => {
    // A circle of radius 10: P = 20π ≈ 62.83; depth 2, pitch 2.6 → 12.08.
    expect(segmentCount(10, 10, 2, 2.6)).toBe(12);
    expect(segmentCount(2, 2, 5, 3)).toBe(6);
  });
});

describe("thoughtBubbles", () => {
  it("places three shrinking bubbles along the tail", () => {
    const [a, b, c] = thoughtBubbles(100, 64, [0, 1]);
    // r = 80; d starts at 32·0.9 = 28.8.
    expect(a!.size).toBeCloseTo(24, 10);
    expect(a!.cxPercent).toBe(50);
    expect(a!.cyPercent).toBeCloseTo(50 + ((28.8 + 24 * 0.46) / 64) * 100, 10);
    expect(b!.size).toBeCloseTo(15.2, 10);
    expect(b!.cyPercent).toBeCloseTo(50 + ((28.8 + 24 * 1.02 + 15.2 * 0.46) / 64) * 100, 10);
    expect(c!.size).toBeCloseTo(9.2, 10);
  });
});

describe("outline paths", () => {
  it("draws a plain balloon as 14 curves, or two lines and 11 curves with a tail", () => {
    const box = fitBalloon(100, 40, style("normal"))!;
    const ring = outlinePath(box.w, box.h, style("normal"), 3, null);
    expect(count(ring, "C")).toBe(14);
    expect(count(ring, "L")).toBe(0);
    expect(ring.startsWith("M ")).toBe(true);
    expect(ring.endsWith(" Z")).toBe(true);
    const tailed = outlinePath(box.w, box.h, style("normal"), 3, tailVectors.bottom);
    expect(count(tailed, "L")).toBe(2);
    expect(count(tailed, "C")).toBe(11);
  });

  it("never gives a thought balloon a tail", () => {
    const box = fitBalloon(80, 40, style("thought"))!;
    const withTail = outlinePath(box.w, box.h, style("thought"), 9, tailVectors.left);
    expect(withTail).toBe(outlinePath(box.w, box.h, style("thought"), 9, null));
    expect(count(withTail, "C")).toBe(16);
  });

  it("aims the tail tip the way the vector points", () => {
    const box = fitBalloon(100, 40, style("normal"))!;
    const tip = (v: readonly [number, number]) => {
      const m = / L (-?[\d.]+) (-?[\d.]+) L /.exec(outlinePath(box.w, box.h, style("normal"), 5, v));
      return [Number(m![1]), Number(m![2])];
    };
    expect(tip(tailVectors.bottom)[1]).toBeGreaterThan(box.h);
    expect(tip(tailVectors.top)[1]).toBeLessThan(0);
    expect(tip(tailVectors.right)[0]).toBeGreaterThan(box.w - 5);
  });

  it("draws a double cloud as two rings, the inner one inset, reseeded and tailless", () => {
    const s = style("cloud2");
    expect(outlineRings(s)).toBe(2);
    expect(outlineRings(style("cloud"))).toBe(1);
    expect(outlineRings(style("spiky"))).toBe(1);
    const box = fitBalloon(100, 40, s)!;
    const inner = outlinePath(box.w, box.h, s, 20, tailVectors.bottom, 1);
    expect(count(inner, "L")).toBe(0);
    const plainCloud = { ...s, double: false };
    expect(inner).toBe(outlinePath(box.w, box.h, plainCloud, 20, null, 1));
    expect(inner).not.toBe(outlinePath(box.w, box.h, s, 20, null, 0));
  });

  it("bulges every cloud arc outwards", () => {
    const box = fitBalloon(100, 40, style("cloud"))!;
    const path = outlinePath(box.w, box.h, style("cloud"), 1, null);
    const arcs = path.match(/ A [\d.]+ [\d.]+ 0 0 1 /g) ?? [];
    expect(arcs.length).toBe(count(path, "A"));
    expect(arcs.length).toBeGreaterThanOrEqual(6);
  });

  it("draws spikes as a star of straight lines, two points per spike", () => {
    const s = style("spiky");
    const path = outlinePath(200, 100, s, 4, null);
    const depth = 100 * 0.105;
    const c = segmentCount(100 - depth, 50 - depth, depth, 1.7);
    expect(count(path, "L")).toBe(2 * c);
    expect(count(path, "C") + count(path, "A")).toBe(0);
  });

  it("gives the empty path when the half-axes fall to 1 or less", () => {
    expect(outlinePath(5, 40, style("normal"), 1, null)).toBe("");
    expect(outlinePath(40, 4.9, style("thought"), 1, null)).toBe("");
    expect(outlinePath(2.3, 40, style("cloud"), 1, null)).toBe("");
    // The inset of the inner ring empties it before the outer one.
    expect(outlinePath(2.8, 40, style("cloud2"), 1, null, 0)).not.toBe("");
    expect(outlinePath(2.8, 40, style("cloud2"), 1, null, 1)).toBe("");
  });

  it("changes with the seed and repeats for the same inputs", () => {
    const s = style("normal");
    const a = balloonSeed("行くぞ", "normal", [0.3, 0.26]);
    const moved = balloonSeed("行くぞ", "normal", [0.31, 0.26]);
    expect(outlinePath(120, 60, s, a, null)).toBe(outlinePath(120, 60, s, a, null));
    expect(outlinePath(120, 60, s, a, null)).not.toBe(outlinePath(120, 60, s, moved, null));
  });

  // Recorded from the outline code for a 60 × 30 text, the seed of "abc" with
  // each type at [0.25, 0.62], and a top-left tail: a change here is a visible
  // change of every balloon on every page.
  const golden: Record<string, string[]> = {
    normal: [
      "M 7.5 16.6 L 22.5 -0.8 L 63.1 2.6 C 70.4 3.2 78.0 2.8 84.0 5.4 C 90.0 7.9 95.5 14.3 99.1 18.0 C 102.6 21.7 105.6 23.8 105.1 27.5 C 104.7 31.2 100.2 36.4 96.4 40.0 C 92.6 43.6 87.9 46.5 82.5 48.9 C 77.1 51.4 70.5 53.9 63.9 54.6 C 57.3 55.4 50.0 54.4 43.0 53.6 C 35.9 52.8 27.9 52.5 21.7 49.8 C 15.5 47.1 9.0 40.9 5.8 37.5 C 2.6 34.0 2.2 32.6 2.5 29.1 C 2.8 25.6 4.8 20.1 7.5 16.6 Z",
    ],
    thought: [
      "M 102.9 26.7 C 103.4 29.9 103.9 33.3 101.2 36.6 C 98.5 39.9 90.9 43.7 86.4 46.3 C 82.0 48.9 80.0 50.9 74.6 52.4 C 69.3 53.8 61.1 55.2 54.3 55.0 C 47.5 54.8 40.6 52.5 33.9 51.1 C 27.2 49.6 18.6 48.6 14.2 46.1 C 9.8 43.6 9.6 39.1 7.5 36.1 C 5.4 33.1 2.0 31.5 1.5 28.2 C 1.0 24.8 1.6 18.9 4.4 16.0 C 7.3 13.0 13.2 12.2 18.5 10.2 C 23.8 8.2 30.0 5.6 36.1 4.0 C 42.2 2.4 49.3 0.7 55.2 0.6 C 61.0 0.6 65.4 2.2 71.1 3.7 C 76.7 5.2 84.5 7.4 89.0 9.8 C 93.5 12.1 95.6 14.9 97.9 17.7 C 100.3 20.5 102.3 23.6 102.9 26.7 Z",
    ],
    cloud: [
      "M 18.1 15.7 L 20.4 -0.5 L 46.5 4.7 A 9.6 9.6 0 0 1 63.0 5.0 A 10.7 10.7 0 0 1 85.0 8.4 A 8.6 8.6 0 0 1 97.4 13.9 A 7.8 7.8 0 0 1 102.7 23.0 A 7.1 7.1 0 0 1 108.1 31.5 A 5.0 5.0 0 0 1 104.2 40.4 A 6.6 6.6 0 0 1 93.8 48.0 A 6.6 6.6 0 0 1 82.3 52.1 A 13.5 13.5 0 0 1 64.4 56.8 A 14.7 14.7 0 0 1 44.9 56.6 A 9.2 9.2 0 0 1 31.0 52.1 A 7.0 7.0 0 0 1 19.7 46.8 A 10.2 10.2 0 0 1 8.2 39.6 A 6.8 6.8 0 0 1 2.8 30.5 A 5.4 5.4 0 0 1 9.2 21.5 A 7.8 7.8 0 0 1 18.1 15.7 Z",
    ],
    cloud2: [
      "M 15.2 21.0 L 17.3 0.8 L 48.8 6.2 A 14.6 14.6 0 0 1 68.4 7.5 A 12.3 12.3 0 0 1 85.8 10.7 A 12.3 12.3 0 0 1 107.2 16.2 A 8.5 8.5 0 0 1 117.6 27.4 A 5.0 5.0 0 0 1 118.8 37.2 A 8.6 8.6 0 0 1 118.0 48.7 A 9.8 9.8 0 0 1 102.6 58.9 A 7.8 7.8 0 0 1 88.9 64.6 A 10.9 10.9 0 0 1 69.2 68.2 A 13.3 13.3 0 0 1 49.1 68.9 A 12.1 12.1 0 0 1 26.1 62.0 A 9.9 9.9 0 0 1 14.4 55.8 A 7.5 7.5 0 0 1 6.1 43.9 A 6.1 6.1 0 0 1 4.4 31.7 A 10.0 10.0 0 0 1 15.2 21.0 Z",
      "M 114.2 36.8 A 7.0 7.0 0 0 1 108.7 46.6 A 9.0 9.0 0 0 1 96.5 55.7 A 9.7 9.7 0 0 1 81.5 61.8 A 12.5 12.5 0 0 1 60.2 62.9 A 16.0 16.0 0 0 1 37.4 59.8 A 14.0 14.0 0 0 1 20.1 52.9 A 6.4 6.4 0 0 1 15.9 43.2 A 7.7 7.7 0 0 1 12.0 30.7 A 10.4 10.4 0 0 1 23.4 22.0 A 8.9 8.9 0 0 1 39.2 14.1 A 12.3 12.3 0 0 1 57.3 11.8 A 13.4 13.4 0 0 1 76.3 12.1 A 11.2 11.2 0 0 1 95.0 18.3 A 11.8 11.8 0 0 1 109.0 26.9 A 7.5 7.5 0 0 1 114.2 36.8 Z",
    ],
    shout: [
      "M 25.4 17.6 L 23.1 -7.7 L 53.1 1.5 L 61.0 11.0 L 73.3 1.8 L 80.8 12.1 L 99.3 8.6 L 96.1 20.1 L 112.2 21.5 L 105.3 29.1 L 117.0 35.9 L 104.8 40.2 L 114.2 49.0 L 98.5 49.0 L 99.8 60.4 L 83.7 56.5 L 78.2 66.3 L 63.5 59.7 L 53.1 67.5 L 43.5 57.3 L 30.3 66.7 L 27.6 53.3 L 10.2 56.6 L 14.3 45.0 L 1.5 42.2 L 10.1 33.5 L 3.2 27.5 L 12.8 24.9 L 8.4 14.5 L 25.4 17.6 Z",
    ],
    spiky: [
      "M 27.9 20.3 L 13.2 -5.8 L 43.5 3.4 L 52.3 13.9 L 61.3 -2.1 L 69.0 12.7 L 80.8 4.0 L 85.3 15.2 L 99.7 7.9 L 95.5 18.6 L 110.5 17.8 L 104.6 25.2 L 120.4 24.3 L 110.2 33.2 L 122.0 36.9 L 110.1 42.4 L 119.4 49.3 L 105.6 49.8 L 114.0 59.9 L 96.7 56.2 L 97.6 66.3 L 84.4 60.1 L 79.6 74.5 L 66.9 61.3 L 62.6 74.8 L 52.3 63.3 L 41.6 73.5 L 39.9 59.7 L 24.5 69.3 L 25.2 54.9 L 10.7 60.8 L 17.6 48.5 L 1.8 48.1 L 13.9 41.7 L 2.3 37.6 L 13.9 34.0 L 2.3 25.5 L 19.9 26.1 L 13.3 15.8 L 27.9 20.3 Z",
    ],
  };

  it.each(Object.keys(golden))("keeps the %s outline", (type) => {
    const s = style(type);
    const box = fitBalloon(60, 30, s)!;
    const seed = balloonSeed("abc", type, [0.25, 0.62]);
    const rings = Array.from({ length: outlineRings(s) }, (_, r) =>
      outlinePath(box.w, box.h, s, seed, tailVectors["top-left"], r),
    );
    expect(rings).toEqual(golden[type]);
  });
});
