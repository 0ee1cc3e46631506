import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Point } from "../nemu";
import { paperFor, pageSizes } from "../paper";
import { block, b5, cleanPanels, rect } from "./testing/fixtures";
import type { Polygon } from "./geometry";
import { samplePage, samplingColumns } from "./sampling";
import { referenceSamplePage } from "./testing/referenceSampling";
import { stackRanks } from "./stacking";

function ranksOf(count: number): number[] {
  return stackRanks(Array.from({ length: count }, () => ({})));
}

describe("sampling grid", () => {
  it.each([
    ["B5", 184],
    ["A5", 183],
    ["B4", 183],
    ["B6", 182],
    ["shinsho", 167],
  ] as const)("%s has %i columns", (size, columns) => {
    expect(samplingColumns(paperFor(size))).toBe(columns);
  });
});

describe("fast sampling pass against the obvious one", () => {
  const cases: [string, Polygon[], Polygon[]][] = [
    ["the clean page", cleanPanels().map((p) => p.poly), []],
    ["an inset over its cell", [block(10, 20, 30, 40), block(0, 0, 184, 260)], []],
    ["a void panel punched out of a bleeding one", [rect(-0.06, -0.06, 1.06, 1.06)], [rect(0.3, 0.3, 0.6, 0.6)]],
    [
      "slanted and self-crossing outlines",
      [
        [
          [0.9, 0.1],
          [0.1, 0.15],
          [0.2, 0.9],
          [0.95, 0.7],
        ],
        [
          [0.1, 0.1],
          [0.9, 0.9],
          [0.9, 0.1],
          [0.1, 0.9],
        ],
      ],
      [],
    ],
    ["a panel wholly in the bleed", [rect(1.01, 0.2, 1.06, 0.8), rect(0.1, 0.1, 0.9, 0.9)], []],
    [
      "a vertex that is not a number",
      [
        [
          [0.2, 0.2],
          [0.8, Number.NaN],
          [0.7, 0.7],
        ],
      ],
      [],
    ],
    [
      "long slanted edges, one moving a column every few rows, one many columns every row",
      [
        [
          [0.5, 0.02],
          [0.52, 0.98],
          [0.1, 0.98],
          [0.1, 0.02],
        ],
        [
          [0.9, 0.4],
          [0.1, 0.47],
          [0.1, 0.6],
          [0.9, 0.6],
        ],
      ],
      [],
    ],
    [
      "upright edges running to an endless height, either way round",
      [
        [
          [0.3, 0.2],
          [0.3, Number.POSITIVE_INFINITY],
          [0.7, 0.5],
        ],
        [
          [0.6, Number.NEGATIVE_INFINITY],
          [0.6, 0.4],
          [0.2, 0.7],
        ],
      ],
      [],
    ],
    ["edges through sample centres", [rect(0.5 / 184, 0.5 / 260, 100.5 / 184, 120.5 / 260)], []],
  ];
  it.each(cases)("%s", (_name, polygons, voids) => {
    const ranks = ranksOf(polygons.length);
    expect(samplePage(polygons, ranks, voids, b5)).toStrictEqual(referenceSamplePage(polygons, ranks, voids, b5));
  });

  // Coordinates often fall on sample centres, cell borders and the trim, where
  // the strict and non-strict comparisons decide.
  const coordinate = (cells: number) =>
    fc.oneof(
      fc.double({ min: -0.1, max: 1.1, noNaN: true }),
      fc.integer({ min: -5, max: cells + 5 }).map((i) => (i + 0.5) / cells),
      fc.integer({ min: -5, max: cells + 5 }).map((i) => i / cells),
      fc.constantFrom(0, 1, -0.06, 1.06),
    );
  const polygon = (columns: number): fc.Arbitrary<Point[]> =>
    fc.array(fc.tuple(coordinate(columns), coordinate(260)), { minLength: 3, maxLength: 6 }) as fc.Arbitrary<Point[]>;
  const axisBox = (columns: number): fc.Arbitrary<Point[]> =>
    fc
      .tuple(coordinate(columns), coordinate(260), coordinate(columns), coordinate(260))
      .map(([x0, y0, x1, y1]) => rect(Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)));

  const randomPage = fc.constantFrom(...pageSizes).chain((size) => {
    const columns = samplingColumns(paperFor(size));
    return fc.record({
      size: fc.constant(size),
      polygons: fc.array(fc.oneof(polygon(columns), axisBox(columns)), { minLength: 1, maxLength: 8 }),
      voids: fc.array(axisBox(columns), { maxLength: 2 }),
      z: fc.array(fc.option(fc.integer({ min: -3, max: 3 }), { nil: null }), { minLength: 8, maxLength: 8 }),
    });
  });

  // Upright-and-level outlines (the rows between their vertices are not measured
  // again), stepping through vertex heights on sample rows and row borders.
  const staircase = (columns: number): fc.Arbitrary<Point[]> =>
    fc.array(fc.tuple(coordinate(columns), coordinate(260)), { minLength: 2, maxLength: 5 }).map((steps) => {
      const points: Point[] = [];
      steps.forEach(([x, y], i) => {
        if (i > 0) points.push([x, steps[i - 1]![1]]);
        points.push([x, y]);
      });
      points.push([steps[0]![0], steps[steps.length - 1]![1]]);
      return points;
    });

  it("agrees on pages of upright-and-level outlines", () => {
    fc.assert(
      fc.property(
        fc.array(fc.oneof(staircase(184), axisBox(184)), { minLength: 1, maxLength: 8 }),
        fc.array(fc.oneof(staircase(184), axisBox(184)), { maxLength: 2 }),
        (polygons, voids) => {
          const ranks = ranksOf(polygons.length);
          expect(samplePage(polygons, ranks, voids, b5)).toStrictEqual(referenceSamplePage(polygons, ranks, voids, b5));
        },
      ),
      { numRuns: 60 },
    );
  });

  it("agrees on random pages", () => {
    fc.assert(
      fc.property(randomPage, ({ size, polygons, voids, z }) => {
        const paper = paperFor(size);
        const ranks = stackRanks(polygons.map((_, i) => ({ z: z[i] })));
        expect(samplePage(polygons, ranks, voids, paper)).toStrictEqual(
          referenceSamplePage(polygons, ranks, voids, paper),
        );
      }),
      { numRuns: 60 },
    );
  });
});
