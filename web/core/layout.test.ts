import { describe, expect, it } from "vitest";
import { noStoredMetrics } from "./check/testing/fixtures";
import {
  applyTree,
  gutterSide,
  layoutPage,
  LayoutMismatchError,
  roundTo4,
  weightSize,
  type SplitTree,
  type Tier,
  type TreeCell,
  type TreePage,
} from "./layout";
import type { Direction, Nemu, Panel, Point } from "./nemu";
import { paperFor } from "./paper";

const b5 = paperFor("B5");

const byLabel = (treePage: TreePage, direction: Direction = "rtl") =>
  Object.fromEntries(layoutPage(treePage, direction, b5).map((p) => [p.label, p]));

// Page 1 of the baseball work: a wide opening over a close-up insert, a
// three-cell middle tier and a bleeding closer.
const battingPage1: TreePage = {
  page: 1,
  tiers: [
    {
      cells: [
        {
          label: "p1-1",
          weight: 2,
          bleed: ["top", "left", "right"],
          balloons: [{ at: [0.25, 0.62] }],
          over: [{ label: "p1-0", rect: [0.823, 0.4129, 0.177, 0.2815] }],
        },
      ],
    },
    {
      cells: [
        { label: "p1-2", weight: 3, balloons: [{ at: [0.3, 0.26] }] },
        { label: "p1-3", weight: 1 },
        { label: "p1-4", weight: 2 },
      ],
    },
    { cells: [{ label: "p1-5", weight: 4, bleed: ["left", "bottom"], balloons: [{ at: [0.26, 0.24] }] }] },
  ],
};

const battingPage2: TreePage = {
  page: 2,
  tiers: [
    { cells: [{ label: "p2-1", weight: 2, bleed: ["top", "right"] }] },
    {
      cells: [
        { label: "p2-2", weight: 3 },
        { label: "p2-3", weight: 2, vcut: 13 },
        { label: "p2-4", weight: 1 },
      ],
    },
    { cells: [{ label: "p2-5", weight: 4, bleed: ["left", "right", "bottom"] }] },
  ],
};

const umbrellaPage3: TreePage = {
  page: 3,
  tiers: [
    { cells: [{ label: "p3-1", weight: 4, bleed: ["top", "left"], balloons: [{ at: [0.76, 0.28] }] }] },
    {
      cells: [
        { label: "p3-2", weight: 3 },
        { label: "p3-3", weight: 2 },
      ],
    },
    {
      cells: [
        { label: "p3-4", weight: 2, vcut: 6, balloons: [{ at: [0.76, 0.27] }] },
        { label: "p3-5", weight: 3 },
      ],
    },
  ],
};

const singles = (page: number, middle: TreeCell): TreePage => ({
  page,
  tiers: [{ cells: [{ label: "a" }] }, { cells: [middle] }, { cells: [{ label: "c" }] }],
});

interface GoldenCase {
  name: string;
  treePage: TreePage;
  direction?: Direction;
  polys: Record<string, Point[]>;
}

const golden: GoldenCase[] = [
  {
    name: "first tier bleeds top and outer side but keeps the gutter at the frame; over rect first",
    treePage: battingPage1,
    polys: {
      "p1-0": [
        [0.7383, 0.0704],
        [0.91, 0.0704],
        [0.91, 0.1592],
        [0.7383, 0.1592],
      ],
      "p1-1": [
        [0.91, -0.06],
        [-0.06, -0.06],
        [-0.06, 0.2557],
        [0.91, 0.2557],
      ],
      "p1-2": [
        [0.91, 0.2729],
        [0.5472, 0.2729],
        [0.5472, 0.5353],
        [0.91, 0.5353],
      ],
      "p1-3": [
        [0.5355, 0.2729],
        [0.3592, 0.2729],
        [0.3592, 0.5353],
        [0.5355, 0.5353],
      ],
      "p1-4": [
        [0.3475, 0.2729],
        [0.09, 0.2729],
        [0.09, 0.5353],
        [0.3475, 0.5353],
      ],
    },
  },
  {
    name: "a slanted cell border pivots about the horizontal centre line",
    treePage: battingPage2,
    polys: {
      "p2-3": [
        [0.5355, 0.2729],
        [0.2099, 0.2729],
        [0.2955, 0.5353],
        [0.5355, 0.5353],
      ],
      "p2-4": [
        [0.1982, 0.2729],
        [0.09, 0.2729],
        [0.09, 0.5353],
        [0.2838, 0.5353],
      ],
    },
  },
  {
    name: "a slanted tier border pivots about the vertical centre line",
    treePage: { page: 2, tiers: [{ cells: [{ label: "a" }], cut: 10 }, { cells: [{ label: "b" }] }] },
    polys: {
      a: [
        [0.91, 0.0645],
        [0.09, 0.0645],
        [0.09, 0.4402],
        [0.91, 0.5426],
      ],
      b: [
        [0.91, 0.5598],
        [0.09, 0.4574],
        [0.09, 0.9355],
        [0.91, 0.9355],
      ],
    },
  },
  {
    name: "shrink scales a cell's height about its middle (right to left)",
    treePage: {
      page: 2,
      tiers: [
        {
          cells: [
            { label: "a", shrink: 0.5 },
            { label: "b", weight: 4 },
          ],
        },
      ],
    },
    polys: {
      a: [
        [0.91, 0.2823],
        [0.6388, 0.2823],
        [0.6388, 0.7177],
        [0.91, 0.7177],
      ],
      b: [
        [0.6271, 0.0645],
        [0.09, 0.0645],
        [0.09, 0.9355],
        [0.6271, 0.9355],
      ],
    },
  },
  {
    name: "left to right puts the first cell at the left",
    treePage: {
      page: 2,
      tiers: [
        {
          cells: [
            { label: "a", shrink: 0.5 },
            { label: "b", weight: 4 },
          ],
        },
      ],
    },
    direction: "ltr",
    polys: {
      a: [
        [0.3612, 0.2823],
        [0.09, 0.2823],
        [0.09, 0.7177],
        [0.3612, 0.7177],
      ],
    },
  },
  {
    name: "a side entry on an odd right-bound page bleeds away from the gutter (left)",
    treePage: singles(1, { label: "b", bleed: ["left"] }),
    polys: {
      b: [
        [0.91, 0.3634],
        [-0.06, 0.3634],
        [-0.06, 0.6366],
        [0.91, 0.6366],
      ],
    },
  },
  {
    name: "the same entry on an even page bleeds right, never into the gutter",
    treePage: singles(2, { label: "b", bleed: ["left"] }),
    polys: {
      b: [
        [1.06, 0.3634],
        [0.09, 0.3634],
        [0.09, 0.6366],
        [1.06, 0.6366],
      ],
    },
  },
];

describe("layoutPage", () => {
  it.each(golden)("$name", ({ treePage, direction, polys }) => {
    const laidOut = byLabel(treePage, direction);
    for (const [label, poly] of Object.entries(polys)) {
      expect(laidOut[label]?.poly, label).toEqual(poly);
    }
  });

  it("puts the tier borders at the weight shares of the basic frame", () => {
    const laidOut = byLabel(battingPage1);
    // Half a tier gutter off each border: 0.264279 and 0.543948.
    expect(laidOut["p1-1"]?.poly[2]?.[1]).toBe(roundTo4(0.264279 - 0.0086));
    expect(laidOut["p1-2"]?.poly[0]?.[1]).toBe(roundTo4(0.264279 + 0.0086));
    expect(laidOut["p1-5"]?.poly[0]?.[1]).toBe(roundTo4(0.543948 + 0.0086));
    expect(laidOut["p1-5"]?.poly[2]).toEqual([-0.06, 1.06]);
  });

  it("lists panels tier by tier in cell order, over rects before their cell", () => {
    const labels = layoutPage(battingPage1, "rtl", b5).map((p) => p.label);
    expect(labels).toEqual(["p1-0", "p1-1", "p1-2", "p1-3", "p1-4", "p1-5"]);
  });

  it("one top entry lifts the whole first tier and switches side bleed on for every cell", () => {
    const laidOut = byLabel({
      page: 3,
      tiers: [{ cells: [{ label: "a", weight: 3, bleed: ["top"] }, { label: "b" }] }, { cells: [{ label: "c" }] }],
    });
    const a = laidOut.a?.poly ?? [];
    const b = laidOut.b?.poly ?? [];
    expect([a[0]?.[1], a[1]?.[1], b[0]?.[1], b[1]?.[1]]).toEqual([-0.06, -0.06, -0.06, -0.06]);
    expect(a[0]?.[0]).toBe(0.91); // gutter side stays at the frame
    expect(b[1]?.[0]).toBe(-0.06); // leftmost bleeds although it lists nothing
    expect(laidOut.c?.poly[1]?.[0]).toBe(0.09); // a tier without entries does not bleed
  });

  it("top on a later tier and bottom on an earlier tier change nothing", () => {
    const plain = byLabel({ page: 2, tiers: [{ cells: [{ label: "a" }] }, { cells: [{ label: "b" }] }] });
    const listed = byLabel({
      page: 2,
      tiers: [
        { cells: [{ label: "a" }], bleed: ["bottom"] },
        { cells: [{ label: "b" }], bleed: ["top"] },
      ],
    });
    // Side bleed is switched on (away from the even page's left gutter), the tier edges are not.
    expect(listed.a?.poly.map(([, y]) => y)).toEqual(plain.a?.poly.map(([, y]) => y));
    expect(listed.b?.poly.map(([, y]) => y)).toEqual(plain.b?.poly.map(([, y]) => y));
    expect(listed.a?.poly[0]?.[0]).toBe(1.06);
  });

  it("keeps letter anchors inside the basic frame and leaves inner ones alone", () => {
    const laidOut = byLabel(umbrellaPage3);
    expect(laidOut["p3-1"]?.balloons).toEqual([[0.76, 0.2877]]);
    expect(laidOut["p3-4"]?.balloons).toEqual([[0.76, 0.27]]);
    expect(byLabel(battingPage1)["p1-1"]?.balloons).toEqual([[0.25, 0.62]]);
  });

  it("a tier without cells takes its share and yields no panel; a missing over rect entry defaults", () => {
    const tiers: Tier[] = [{ cells: [] }, { cells: [{ label: "b", over: [{ label: "o", rect: [0.5] }] }] }];
    const laidOut = byLabel({ page: 2, tiers });
    expect(Object.keys(laidOut)).toEqual(["o", "b"]);
    expect(laidOut.b?.poly[0]?.[1]).toBe(roundTo4(0.5 + 0.0086));
    // [0.5] reads as [0.5, 0, 1, 1] of the cell's box (x 0.09 to 0.91)
    expect(laidOut.o?.poly).toEqual([
      [0.5, 0.5086],
      [1.32, 0.5086],
      [1.32, 0.9355],
      [0.5, 0.9355],
    ]);
  });

  it("takes explicit tier and cell shares over the weights", () => {
    const laidOut = byLabel({
      page: 2,
      tiers: [
        { h: 1, cells: [{ label: "a", weight: 5 }] },
        {
          h: 3,
          cells: [
            { label: "b", w: 3, weight: 1 },
            { label: "c", w: 1, weight: 5 },
          ],
        },
      ],
    });
    const iy = b5.insetY;
    const ix = b5.insetX;
    const tierBorder = iy + (1 - 2 * iy) * 0.25;
    expect(laidOut.a?.poly[2]?.[1]).toBe(roundTo4(tierBorder - 0.0086));
    expect(laidOut.b?.poly[0]?.[1]).toBe(roundTo4(tierBorder + 0.0086));
    const cellBorder = 1 - ix - (1 - 2 * ix) * 0.75;
    expect(laidOut.b?.poly[1]?.[0]).toBe(roundTo4(cellBorder + 0.00585));
    expect(laidOut.c?.poly[0]?.[0]).toBe(roundTo4(cellBorder - 0.00585));
  });

  it("shrink outside (0, 1) changes nothing", () => {
    const plain = byLabel({ page: 2, tiers: [{ cells: [{ label: "a" }] }] }).a?.poly;
    for (const shrink of [0, 1, 1.5, -0.5, null]) {
      expect(byLabel({ page: 2, tiers: [{ cells: [{ label: "a", shrink }] }] }).a?.poly).toEqual(plain);
    }
  });
});

describe("weightSize, gutterSide, roundTo4", () => {
  it("gives 1.4 per weight step, clamped to 1..5", () => {
    expect([0, 1, 2, 3, 4, 5, 9].map((w) => roundTo4(weightSize(w)))).toEqual([
      0.7143, 0.7143, 1, 1.4, 1.96, 2.744, 2.744,
    ]);
  });

  it("puts the gutter by page parity and binding", () => {
    expect([1, 2, 3].map((p) => gutterSide(p))).toEqual(["right", "left", "right"]);
    expect([1, 2].map((p) => gutterSide(p, "ltr"))).toEqual(["left", "right"]);
  });

  it("rounds symmetrically about zero without a negative zero", () => {
    expect(roundTo4(0.123456)).toBe(0.1235);
    expect(roundTo4(-0.123456)).toBe(-0.1235);
    // 1/32 is an exact tie at the fourth place: away from zero on both sides
    expect(roundTo4(0.03125)).toBe(0.0313);
    expect(roundTo4(-0.03125)).toBe(-0.0313);
    expect(roundTo4(-0.75e-4)).toBe(-0.0001);
    expect(Object.is(roundTo4(-0.00001), 0)).toBe(true);
  });
});

// A tiny two-page document and its tree for the mismatch cases.
const panel = (label: string, extra: Partial<Panel> = {}): Panel => ({
  id: `id-${label}`,
  label,
  camera: { shot: "medium", angle: "eye-level" },
  weight: null,
  poly: [],
  ...extra,
});

const balloon = { text: "はい", at: [0, 0] as Point, type: "normal" as const, tail: null };

const doc = (pages: Panel[][]): Nemu => ({
  id: "work",
  meta: { title: "t", pageSize: "B5", writingMode: "vertical", direction: "ltr", bleedMm: 3, style: "" },
  characters: [],
  pages: pages.map((panels, i) => ({ page: i + 1, note: `n${i}`, panels, metrics: noStoredMetrics })),
});

const tree = (pages: TreeCell[][][]): SplitTree => ({
  direction: "rtl",
  pages: pages.map((tiers, i) => ({ page: i + 1, tiers: tiers.map((cells) => ({ cells })) })),
});

describe("applyTree", () => {
  const goodDoc = doc([
    [panel("p1-1", { balloons: [balloon], z: 5 }), panel("p1-2")],
    [panel("p2-1", { sfx: [{ text: "ドン", at: [0, 0] }], weight: 5 })],
  ]);
  const goodTree = tree([
    [
      [
        { label: "p1-1", balloons: [{ at: [0.5, 0.5] }] },
        { label: "p1-2", sfx: [{ at: [0.1, 0.1] }] },
      ],
    ],
    [[{ label: "p2-1", sfx: [{ at: [0.4, 0.6] }] }]],
  ]);

  it("takes outlines and anchors from the tree and carries everything else over", () => {
    const out = applyTree(goodDoc, goodTree);
    const p11 = out.pages[0]?.panels[0];
    expect(p11?.poly).toEqual(layoutPage(goodTree.pages[0] as TreePage, "rtl", b5)[0]?.poly);
    expect(p11?.balloons).toEqual([{ ...balloon, at: [0.5, 0.5] }]);
    expect(p11?.z).toBe(5);
    // the tree's direction wins over the document's "ltr": the first cell is on the right
    expect(p11?.poly[0]?.[0]).toBe(0.91);
    // extra anchors are ignored and no letter list appears where there was none
    expect(out.pages[0]?.panels[1]).not.toHaveProperty("sfx");
    expect(out.pages[1]?.panels[0]?.sfx).toEqual([{ text: "ドン", at: [0.4, 0.6] }]);
    expect(out.pages[1]?.note).toBe("n1");
    expect(goodDoc.pages[0]?.panels[0]?.poly).toEqual([]);
  });

  const mismatches: { name: string; nemu: Nemu; tree: SplitTree; message: string }[] = [
    {
      name: "page count",
      nemu: doc([[panel("p1-1")]]),
      tree: tree([[[{ label: "p1-1" }]], [[{ label: "p2-1" }]]]),
      message: "分割木は2ページ、ネームは1ページ",
    },
    {
      name: "panel count",
      nemu: doc([[panel("p1-1"), panel("p1-2")]]),
      tree: tree([[[{ label: "p1-1" }]]]),
      message: "P.1: 分割木は1コマ、ネームは2コマ",
    },
    {
      name: "swapped labels name the first swapped position",
      nemu: doc([[panel("p1-1"), panel("p1-2"), panel("p1-3")]]),
      tree: tree([[[{ label: "p1-1" }, { label: "p1-3" }, { label: "p1-2" }]]]),
      message: "P.1 の2コマ目: 分割木は p1-3、ネームは p1-2",
    },
    {
      name: "balloon without an anchor",
      nemu: doc([[panel("p1-1", { balloons: [balloon, balloon] })]]),
      tree: tree([[[{ label: "p1-1", balloons: [{ at: [0.5, 0.5] }] }]]]),
      message: "p1-1: 分割木にセリフの位置が足りない",
    },
    {
      name: "sound effect without an anchor",
      nemu: doc([[panel("p1-1", { sfx: [{ text: "ドン", at: [0, 0] }] })]]),
      tree: tree([[[{ label: "p1-1" }]]]),
      message: "p1-1: 分割木に書き文字の位置が足りない",
    },
    {
      name: "the first mismatch met wins (letters of an earlier panel before a later label)",
      nemu: doc([
        [panel("p1-1", { balloons: [balloon] }), panel("p1-9")],
        [panel("p2-1"), panel("p2-2")],
      ]),
      tree: tree([[[{ label: "p1-1" }, { label: "p1-2" }]], [[{ label: "p2-1" }]]]),
      message: "p1-1: 分割木にセリフの位置が足りない",
    },
    {
      name: "an earlier page's label mismatch wins over a later page's count",
      nemu: doc([
        [panel("p1-1"), panel("p1-9")],
        [panel("p2-1"), panel("p2-2")],
      ]),
      tree: tree([[[{ label: "p1-1" }, { label: "p1-2" }]], [[{ label: "p2-1" }]]]),
      message: "P.1 の2コマ目: 分割木は p1-2、ネームは p1-9",
    },
  ];

  it.each(mismatches)("fails on $name", ({ nemu, tree: t, message }) => {
    let caught: unknown;
    try {
      applyTree(nemu, t);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(LayoutMismatchError);
    expect((caught as Error).name).toBe("LayoutMismatchError");
    expect((caught as Error).message).toBe(message);
  });

  it("uses the document page's number in the message, pairing pages by position", () => {
    const nemu = doc([[panel("x")]]);
    const renumbered: Nemu = { ...nemu, pages: [{ ...(nemu.pages[0] as Nemu["pages"][number]), page: 7 }] };
    expect(() => applyTree(renumbered, tree([[[{ label: "x" }, { label: "y" }]]]))).toThrow(
      "P.7: 分割木は2コマ、ネームは1コマ",
    );
  });
});
