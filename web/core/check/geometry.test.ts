import { describe, expect, it } from "vitest";
import type { Panel, Point } from "../nemu";
import { paperFor } from "../paper";
import { b5, block, rect } from "./testing/fixtures";
import {
  aspectMm,
  bleeds,
  clippedSizeMm,
  edgeLine,
  edgeTilt,
  edgeTilts,
  isUprightQuad,
  junctionWindow,
  pointInPolygon,
  polygonArea,
  polygonEdges,
  roundHalfEven2,
  sharesSlant,
  vertexMean,
  type Edge,
} from "./geometry";
import { continuesRun, findRuns } from "./runs";
import { shotCamera } from "./shotCamera";
import { stackRanks } from "./stacking";
import { groupTiers } from "./tiers";

const [W, H] = b5.trimMm;

/** An edge on B5 running `lengthMm` at `degrees` from the horizontal, from (x, y). */
function slantedEdge(x: number, y: number, lengthMm: number, degrees: number): Edge {
  const r = (degrees * Math.PI) / 180;
  return [
    [x, y],
    [x + (Math.cos(r) * lengthMm) / W, y + (Math.sin(r) * lengthMm) / H],
  ];
}

describe("pointInPolygon", () => {
  const square = rect(0.2, 0.2, 0.6, 0.6);
  it.each<[string, Point, boolean]>([
    ["inside", [0.4, 0.4], true],
    ["outside", [0.7, 0.4], false],
    ["on the left edge (x < crossing fails, one crossing remains)", [0.2, 0.4], true],
    ["on the right edge", [0.6, 0.4], false],
    ["on the top edge (yi > y differs from yj > y only below it)", [0.4, 0.2], true],
    ["on the bottom edge", [0.4, 0.6], false],
  ])("%s", (_name, point, inside) => {
    expect(pointInPolygon(point, square)).toBe(inside);
  });
  it("follows the even–odd rule on a self-crossing outline", () => {
    const bowtie: Point[] = [
      [0.1, 0.1],
      [0.9, 0.9],
      [0.9, 0.1],
      [0.1, 0.9],
    ];
    expect(pointInPolygon([0.2, 0.5], bowtie)).toBe(true);
    expect(pointInPolygon([0.5, 0.2], bowtie)).toBe(false);
  });
});

describe("sizes and areas", () => {
  it("clips only the bounding box to the trim", () => {
    const [w, h] = clippedSizeMm(rect(-0.06, 0.5, 0.5, 1.06), b5);
    expect(w).toBeCloseTo(0.5 * W, 9);
    expect(h).toBeCloseTo(0.5 * H, 9);
  });
  it("gives a polygon right of the trim no width, so no aspect and no run", () => {
    const outside = rect(1.01, 0.2, 1.05, 0.3);
    expect(clippedSizeMm(outside, b5)[0]).toBe(0);
    expect(aspectMm(outside, b5)).toBe(0);
    expect(continuesRun(outside, outside, b5)).toBe(false);
  });
  it("measures area in page fractions, unclipped, and the vertex mean", () => {
    expect(polygonArea(rect(-0.5, 0, 0.5, 0.5))).toBeCloseTo(0.5, 12);
    const triangle: Point[] = [
      [0, 0],
      [1, 0],
      [0, 1],
    ];
    expect(polygonArea(triangle)).toBe(0.5);
    expect(vertexMean([...triangle, [0, 0]])).toEqual([0.25, 0.25]);
  });
  it("says a polygon bleeds only when a vertex leaves the trim strictly", () => {
    expect(bleeds(rect(0, 0, 1, 1))).toBe(false);
    expect(bleeds(rect(0, 0, 1, 1.0001))).toBe(true);
  });
});

describe("edge tilts and lines", () => {
  it("measures tilt in millimetres, from the nearer axis", () => {
    expect(edgeTilt([0, 0], [1, 0], b5)).toBe(0);
    expect(edgeTilt([0, 0], [0, 1], b5)).toBe(0);
    expect(edgeTilt([0, 0], [1 / W, 1 / H], b5)).toBeCloseTo(45, 12);
    const [a, b] = slantedEdge(0.1, 0.5, 50, 30);
    expect(edgeTilt(a, b, b5)).toBeCloseTo(30, 9);
    expect(edgeTilt(b, a, b5)).toBeCloseTo(30, 9);
  });
  it("gives a degenerate edge tilt 0 but leaves it out of edgeTilts", () => {
    const tiny = 1e-12;
    expect(edgeTilt([0.5, 0.5], [0.5 + tiny, 0.5 + tiny], b5)).toBe(0);
    const square = rect(0.2, 0.2, 0.6, 0.6);
    const withRepeat: Point[] = [...square, square[0]!];
    expect(edgeTilts(withRepeat, b5)).toEqual([0, 0, 0, 0]);
  });
  it("gives a degenerate edge the normal (0, 0), so it never shares a slant", () => {
    const point: Point = [0.4, 0.4];
    const [nx, ny] = edgeLine([point, point], b5);
    expect([nx, ny]).toEqual([0, 0]);
    expect(sharesSlant([point, point], [[point, point]], b5)).toBe(false);
  });
  it("lists the edges in order, closing on the first point", () => {
    const poly = rect(0, 0, 1, 1);
    expect(polygonEdges(poly)).toEqual([
      [poly[0], poly[1]],
      [poly[1], poly[2]],
      [poly[2], poly[3]],
      [poly[3], poly[0]],
    ]);
  });
});

describe("sharesSlant", () => {
  const cut = slantedEdge(0.2, 0.3, 60, 20);
  const reversed: Edge = [cut[1], cut[0]];
  it("finds an anti-parallel edge on the same cut", () => {
    expect(sharesSlant(cut, [reversed], b5)).toBe(true);
  });
  it.each<[string, Edge, boolean]>([
    [
      "parallel, 3 mm away",
      [
        [cut[0][0], cut[0][1] + 3 / H],
        [cut[1][0], cut[1][1] + 3 / H],
      ],
      true,
    ],
    [
      "parallel, 4 mm away",
      [
        [cut[0][0], cut[0][1] + 4 / H],
        [cut[1][0], cut[1][1] + 4 / H],
      ],
      false,
    ],
    [
      "on the line, overlapping 9 mm",
      slantedEdge(
        0.2 + (51 * Math.cos((20 * Math.PI) / 180)) / W,
        0.3 + (51 * Math.sin((20 * Math.PI) / 180)) / H,
        30,
        20,
      ),
      true,
    ],
    [
      "on the line, overlapping 7 mm",
      slantedEdge(
        0.2 + (53 * Math.cos((20 * Math.PI) / 180)) / W,
        0.3 + (53 * Math.sin((20 * Math.PI) / 180)) / H,
        30,
        20,
      ),
      false,
    ],
    ["5 degrees off", slantedEdge(0.2, 0.3, 60, 25), false],
    ["5 degrees off the other way", slantedEdge(0.2, 0.3, 60, 14.5), false],
    ["4 degrees off", slantedEdge(0.2, 0.3, 60, 24), false],
  ])("%s", (_name, other, shared) => {
    // 4° passes the parallel test, but the two lines, pivoting on the edges'
    // common start, lie more than 3.5 mm apart at the offset.
    expect(sharesSlant(cut, [other], b5)).toBe(shared);
  });
});

describe("tiers", () => {
  it("groups by vertical overlap, top to bottom, in joining order", () => {
    const tiers = groupTiers([rect(0.5, 0.5, 0.9, 0.9), rect(0.1, 0.1, 0.9, 0.4), rect(0.1, 0.55, 0.45, 0.9)]);
    expect(tiers.map((t) => t.map((c) => c.index))).toEqual([[1], [0, 2]]);
    expect(tiers[1]![0]).toEqual({ index: 0, y0: 0.5, y1: 0.9, x0: 0.5, x1: 0.9 });
  });
  it("needs an overlap of more than 0.4 of the shorter height", () => {
    // The shorter height is 0.5, so the overlap must exceed 0.2.
    const tiersWithOverlap = (overlap: number) =>
      groupTiers([rect(0, 0, 0.5, 1), rect(0.5, 1 - overlap, 1, 1.5 - overlap)]).length;
    expect(tiersWithOverlap(0.21)).toBe(1);
    expect(tiersWithOverlap(0.19)).toBe(2);
  });
  it("keeps list order for equal tops and gives no tiers for no polygons", () => {
    expect(groupTiers([rect(0.5, 0, 1, 1), rect(0, 0, 0.5, 1)])[0]!.map((c) => c.index)).toEqual([0, 1]);
    expect(groupTiers([])).toEqual([]);
  });
});

describe("runs", () => {
  // Square-ish B5 panels: width/height in mm equal for every member.
  const square = (x: number, y: number, sideMm: number): Point[] => rect(x, y, x + sideMm / W, y + sideMm / H);
  const none = [false, false, false, false, false];
  it("restarts after a failed try at the next panel", () => {
    const polys = [square(0.1, 0.1, 100), square(0.1, 0.5, 40), square(0.5, 0.5, 34)];
    expect(polygonArea(polys[0]!)).toBeGreaterThan(0.08);
    expect(findRuns(polys, none, b5)).toEqual([[1, 2]]);
  });
  it("needs each member at most three quarters of the one before", () => {
    const same = [0, 1, 2, 3, 4].map((i) => square(0.1 + i * 0.15, 0.1, 30));
    expect(findRuns(same, none, b5)).toEqual([]);
    // Sides shrinking by 0.87 leave areas of 0.757 of the one before; by 0.86, 0.740.
    const shrinkingSlowly = [0, 1, 2].map((i) => square(0.1 + i * 0.3, 0.1, 40 * Math.pow(0.87, i)));
    expect(findRuns(shrinkingSlowly, none, b5)).toEqual([]);
    const shrinking = [0, 1, 2].map((i) => square(0.1 + i * 0.3, 0.1, 40 * Math.pow(0.86, i)));
    expect(findRuns(shrinking, none, b5)).toEqual([[0, 1, 2]]);
  });
  it("never takes a panel with balloons or five points", () => {
    const polys = [square(0.1, 0.1, 40), square(0.4, 0.1, 34), square(0.7, 0.1, 29)];
    expect(findRuns(polys, [false, true, false], b5)).toEqual([]);
    const five: Point[] = [...polys[1]!, polys[1]![0]!];
    expect(isUprightQuad(five, b5)).toBe(false);
    expect(findRuns([polys[0]!, five, polys[2]!], [false, false, false], b5)).toEqual([]);
  });
  it("wants aspects within a tenth of the larger", () => {
    const a = rect(0.1, 0.1, 0.1 + 40 / W, 0.1 + 40 / H);
    const b = rect(0.5, 0.1, 0.5 + 31 / W, 0.1 + 30 / H);
    const c = rect(0.5, 0.1, 0.5 + 30 / W, 0.1 + 26 / H);
    expect(continuesRun(a, b, b5)).toBe(true);
    expect(continuesRun(a, c, b5)).toBe(false);
  });
});

describe("upright quads", () => {
  it("are four points with every tilt below 5 degrees", () => {
    const tilted = (deg: number): Point[] => {
      const [, end] = slantedEdge(0.1, 0.1, 60, deg);
      return [[0.1, 0.1], end, [end[0], 0.5], [0.1, 0.5]];
    };
    expect(isUprightQuad(tilted(4.9), b5)).toBe(true);
    expect(isUprightQuad(tilted(5.1), b5)).toBe(false);
  });
});

describe("shotCamera and stackRanks", () => {
  const base = { camera: { shot: "medium", angle: "eye-level" } } as const satisfies Pick<Panel, "camera">;
  it("lets a whole-panel layer decide the shot", () => {
    const face = { shot: "face-close-up", angle: "eye-level" } as const;
    expect(
      shotCamera({
        ...base,
        layers: [
          { rect: [0, 0, 0.5, 0.5], camera: face },
          { rect: [0, 0, 1, 1], camera: face },
        ],
      }),
    ).toBe(face);
    expect(shotCamera({ ...base, layers: [{ rect: [1e-6, 0, 1 - 1e-6, 1], camera: face }] })).toBe(face);
    expect(shotCamera({ ...base, layers: [{ rect: [2e-6, 0, 1, 1], camera: face }] })).toBe(base.camera);
    expect(shotCamera({ ...base, layers: [{ rect: [] as unknown as [0, 0, 1, 1] }] })).toBe(base.camera);
  });
  it("ranks without z put the first on top; equal z ranks the earlier higher", () => {
    expect(stackRanks([{}, {}, {}])).toEqual([2, 1, 0]);
    expect(stackRanks([{ z: 1 }, { z: 1 }])).toEqual([1, 0]);
    expect(stackRanks([{ z: 5 }, { z: null }, {}])).toEqual([2, 1, 0]);
    expect(stackRanks([{ z: -1 }, {}])).toEqual([1, 0]);
  });
});

describe("rounding and the junction window", () => {
  it.each([
    [0.125, 0.12],
    [0.115, 0.12],
    [0.145, 0.14],
    [-0.125, -0.12],
    [0.126, 0.13],
  ])("roundHalfEven2(%d) = %d", (value, rounded) => {
    expect(roundHalfEven2(value)).toBe(rounded);
  });
  it("is 3.41 mm by 6.05 mm on every paper", () => {
    const w = junctionWindow(b5);
    expect(w.x).toBeCloseTo(0.018736, 6);
    expect(w.y).toBeCloseTo(0.023541, 6);
    const s = junctionWindow(paperFor("shinsho"));
    expect(s.x * 112).toBeCloseTo(3.41, 12);
    expect(s.y * 174).toBeCloseTo(6.05, 12);
  });
  it("fixtures: a block spans exactly its samples", () => {
    expect(block(0, 0, 184, 260)).toEqual(rect(0, 0, 1, 1));
  });
});
