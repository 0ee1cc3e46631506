// Random pages for the checker's property tests: outlines often on sample
// centres and cell borders, where the strict and non-strict comparisons
// decide, with stacking keys, void panels, balloons, frames and layers.

import fc from "fast-check";
import type { NemuPage, Panel, Point } from "../../nemu";
import { page, panel, rect } from "./fixtures";

const coordinate = fc.oneof(
  fc.double({ min: -0.08, max: 1.08, noNaN: true }),
  fc.integer({ min: 0, max: 184 }).map((i) => (i + 0.5) / 184),
  fc.integer({ min: 0, max: 26 }).map((i) => i / 26),
);
const point = fc.tuple(coordinate, coordinate) as fc.Arbitrary<Point>;
const box = fc
  .tuple(coordinate, coordinate, coordinate, coordinate)
  .map(([a, b, c, d]) => rect(Math.min(a, c), Math.min(b, d), Math.max(a, c), Math.max(b, d)));
const shots = ["medium", "bust", "long", "face-close-up", "hands-close-up", "distant-view"] as const;

function randomPanel(label: string, mayBeVoid: boolean): fc.Arbitrary<Panel> {
  return fc
    .record({
      poly: fc.oneof(box, fc.array(point, { minLength: 3, maxLength: 6 })),
      isVoid: fc.boolean().map((v) => v && mayBeVoid),
      z: fc.option(fc.integer({ min: -3, max: 3 }), { nil: undefined }),
      shot: fc.constantFrom(...shots),
      angle: fc.constantFrom("eye-level" as const, "high-angle" as const),
      balloons: fc.array(point, { maxLength: 2 }),
      reserve: fc.boolean(),
      frame: fc.constantFrom(undefined, "none" as const, "thin" as const),
      layers: fc.constantFrom(undefined, [{ rect: [0, 0, 1, 1] as const }], [{ rect: [0.1, 0.1, 0.5, 1.2] as const }]),
    })
    .map((r) =>
      panel(label, r.poly, {
        camera: { shot: r.shot, angle: r.angle },
        balloons: r.balloons.map((at) => ({ text: "セリフ", at, type: "normal", tail: null })),
        ...(r.isVoid ? { isVoid: true } : {}),
        ...(r.z === undefined ? {} : { z: r.z }),
        ...(r.reserve ? { reserve: ["top"] } : {}),
        ...(r.frame ? { frame: r.frame } : {}),
        ...(r.layers ? { layers: r.layers } : {}),
      }),
    );
}

/** Pages of up to `maxPanels` random panels, numbered 1 to 4. */
export function randomPage(maxPanels = 9): fc.Arbitrary<NemuPage> {
  return fc
    .integer({ min: 0, max: maxPanels })
    .chain((n) => fc.tuple(...Array.from({ length: n }, (_, i) => randomPanel(`p-${i}`, i % 4 === 0))))
    .chain((panels) => fc.integer({ min: 1, max: 4 }).map((pageNo) => page(panels, pageNo)));
}
