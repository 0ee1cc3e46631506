import { describe, expect, it } from "vitest";
import { panel, rect } from "../check/testing/fixtures";
import { stackRanks } from "../check";
import type { Layer, Panel } from "../nemu";
import { pageSizes, paperFor } from "../paper";
import { laidOutSamples } from "../samples";
import { frameStrokes, frameViewBoxHeight, pagePlan, panelLayers } from "./plan";
import { clipPathText, frameGeometry } from "./shapes";

const onlyPanel = (p: Panel) => pagePlan([p]).panels[0]!;

describe("panel clip", () => {
  it("maps an upright rectangle onto its whole box, written with three decimals", () => {
    const plan = onlyPanel(panel("a", rect(0.1, 0.2, 0.5, 0.6)));
    expect(plan.box).toEqual({ x: 0.1, y: 0.2, w: 0.4, h: expect.closeTo(0.4, 12) });
    expect(plan.clip).toEqual([
      [1, 0],
      [0, 0],
      [0, 1],
      [1, 1],
    ]);
    expect(
      clipPathText([
        [0, 0],
        [1, 0],
        [1, 1],
        [0, 1],
      ]),
    ).toBe("polygon(0.000% 0.000%, 100.000% 0.000%, 100.000% 100.000%, 0.000% 100.000%)");
  });

  it("keeps a slanted panel's points inside its box where the outline leaves the box edge", () => {
    const slanted = panel("s", [
      [0.5355, 0.2729],
      [0.2099, 0.2729],
      [0.2955, 0.5353],
      [0.5355, 0.5353],
    ]);
    const clip = onlyPanel(slanted).clip;
    expect(clip[1]![0]).toBe(0);
    expect(clip[2]![0]).toBeCloseTo((0.2955 - 0.2099) / (0.5355 - 0.2099), 12);
    expect(clip.flat().every((v) => v >= 0 && v <= 1)).toBe(true);
  });

  it.each([
    ["no width", rect(0.3, 0.1, 0.3, 0.5)],
    ["no height", rect(0.1, 0.4, 0.5, 0.4)],
    ["a single point", [[0.2, 0.2]] as const],
    ["no points", []],
  ])("draws a panel with %s without NaN", (_name, poly) => {
    const plan = pagePlan([
      panel("d", poly, { balloons: [{ text: "x", at: [0.5, 0.5], type: "normal", tail: null }] }),
    ]);
    const numbers = JSON.stringify(plan);
    expect(numbers).not.toContain("null,null");
    expect(plan.panels[0]!.clip.flat().every(Number.isFinite)).toBe(true);
    expect(plan.letters[0]!.at.every(Number.isFinite)).toBe(true);
    expect(clipPathText(plan.panels[0]!.clip)).not.toContain("NaN");
  });
});

describe("panel layers and frames", () => {
  const box = rect(0.2, 0.2, 0.6, 0.7);
  const withLayers = (layers: readonly Layer[], extra: Partial<Panel> = {}) =>
    onlyPanel(panel("l", box, { layers, ...extra }));

  it("gives a panel without layers one full, frameless layer", () => {
    expect(panelLayers({})).toEqual([{ rect: [0, 0, 1, 1] }]);
    const plan = withLayers([]);
    expect(plan.layers).toHaveLength(1);
    expect(plan.layers[0]).toMatchObject({ idx: 0, base: true, rect: [0, 0, 1, 1], frame: null });
  });

  it.each([
    ["an empty rect as the whole panel", { rect: [] as unknown as Layer["rect"] }, true, null],
    ["a full rect within tolerance", { rect: [1e-7, 0, 1 - 1e-7, 1] as const }, true, null],
    ["a full rect with its own frame", { rect: [0, 0, 1, 1] as const, frame: "thin" as const }, true, 2.4],
    ["a partial layer with the normal frame", { rect: [0.5, 0, 0.5, 0.5] as const }, false, 4.2],
    [
      "a partial layer with its own bold frame",
      { rect: [0.5, 0, 0.5, 0.5] as const, frame: "bold" as const },
      false,
      7.5,
    ],
    ["a partial layer without frame", { rect: [0.5, 0, 0.5, 0.5] as const, frame: "none" as const }, false, null],
  ])("reads %s", (_name, layer, base, stroke) => {
    const plan = withLayers([layer as Layer]).layers[0]!;
    expect(plan.base).toBe(base);
    expect(plan.frame?.strokeWidth ?? null).toBe(stroke);
  });

  it("places a partial layer's box and clockwise frame corners in page fractions", () => {
    const layer = withLayers([{ rect: [0.5, 0, 0.5, 0.5] }]).layers[0]!;
    expect(layer.box.x).toBeCloseTo(0.4, 12);
    expect(layer.box.w).toBeCloseTo(0.2, 12);
    expect(layer.box.h).toBeCloseTo(0.25, 12);
    const [tl, tr, br, bl] = layer.frame!.points;
    expect(tl![0]).toBeCloseTo(0.4);
    expect(tr![0]).toBeCloseTo(0.6);
    expect(br![1]).toBeCloseTo(0.45);
    expect(bl![0]).toBeCloseTo(0.4);
  });

  it("leaves out layers that are not four numbers or have no area, keeping the others' positions", () => {
    const plan = withLayers([
      { rect: [0, 0, 1] as unknown as Layer["rect"] },
      { rect: [0.1, 0.1, 0, 0.5] },
      { rect: [0.1, 0.1, 0.5, -1] },
      { rect: [Number.NaN, 0, 1, 1] },
      { rect: ["a", 0, 1, 1] as unknown as Layer["rect"] },
      { rect: [0.2, 0.2, 0.3, 0.3] },
    ]);
    expect(plan.layers.map((l) => l.idx)).toEqual([5]);
  });

  it.each([
    ["a void panel, whatever its frame", { isVoid: true, frame: "bold" as const }, null],
    ["the frame kind none", { frame: "none" as const }, null],
    ["no frame kind", {}, 4.2],
    ["a thin frame", { frame: "thin" as const }, 2.4],
    ["an unknown frame kind", { frame: "heavy" as unknown as "bold" }, 4.2],
  ])("draws the panel frame of %s", (_name, extra, stroke) => {
    const plan = onlyPanel(panel("f", box, extra));
    expect(plan.frame?.strokeWidth ?? null).toBe(stroke);
    if (plan.frame) expect(plan.frame.points).toEqual(box);
  });

  it("gives every unknown frame kind the normal stroke", () => {
    expect([frameStrokes("thin"), frameStrokes("normal"), frameStrokes("bold")]).toEqual([2.4, 4.2, 7.5]);
    expect([frameStrokes("toString"), frameStrokes(undefined)]).toEqual([4.2, 4.2]);
  });

  it("maps a frame exactly onto its own view box", () => {
    const plan = onlyPanel(panel("g", rect(0.1, 0.2, 0.5, 0.6)));
    const geometry = frameGeometry(plan.frame!, 1412);
    const [x, y, w, h] = geometry.viewBox.split(" ").map(Number);
    expect(x).toBeCloseTo(100);
    expect(y).toBeCloseTo(282.4);
    expect(w).toBeCloseTo(400);
    expect(h).toBeCloseTo(564.8);
    expect(geometry.points.split(" ")).toHaveLength(4);
  });
});

describe("fade", () => {
  it.each([
    [["flashback", "speed-lines"], 0.42],
    [["low-evening-sun"], null],
    [[], null],
    [["unknown-effect"], null],
  ])("effects %j give opacity %s", (fx, opacity) => {
    expect(onlyPanel(panel("e", rect(0, 0, 1, 1), { fx: fx as Panel["fx"] })).opacity).toBe(opacity);
  });
});

describe("letters", () => {
  const b5 = paperFor("B5");

  it("lists balloons before sound effects, panel by panel in document order, anchors on the page", () => {
    const first = panel("a", rect(0.5, 0, 1, 0.5), {
      z: -5,
      sfx: [{ text: "ドン", at: [0, 0] }],
      balloons: [{ text: "一行目\\n二行目", at: [0.5, 0.5], type: "normal", tail: "bottom", w: 0.1 }],
    });
    const second = panel("b", rect(0, 0, 0.5, 0.5), {
      balloons: [{ text: "x", at: [1, 1], type: "mono", tail: null }],
    });
    const letters = pagePlan([first, second]).letters;
    expect(letters.map((l) => [l.panel, l.kind, l.index])).toEqual([
      ["a", "balloon", 0],
      ["a", "sfx", 0],
      ["b", "balloon", 0],
    ]);
    expect(letters[0]!.text).toBe("一行目\n二行目");
    expect(letters[0]!.at).toEqual([0.75, 0.25]);
    expect(letters[0]!.balloon).toMatchObject({ type: "normal", tail: "bottom", maxHeight: 32 });
    expect(letters[2]!.balloon!.maxHeight).toBeNull();
    expect(letters[1]!.sfx).toEqual({ fontEm: expect.any(Number), rotate: 0 });
  });

  it("sizes a sound effect by its panel height: size 0.1 in a 300 px high box on B5 is 30 px", () => {
    const pw = 600;
    const ph = Math.round(pw * (b5.trimMm[1] / b5.trimMm[0]));
    const boxH = 300 / ph;
    const sized = (size: number | undefined) =>
      pagePlan([panel("s", rect(0.1, 0.1, 0.5, 0.1 + boxH), { sfx: [{ text: "ド", at: [0.5, 0.5], size, rot: 12 }] })])
        .letters[0]!.sfx!;
    const px = (size: number | undefined) => sized(size).fontEm * pw * 0.0215;
    expect(px(0.1)).toBeCloseTo(30, 0);
    expect(px(0)).toBeCloseTo(36, 0);
    expect(px(undefined)).toBeCloseTo(36, 0);
    expect(sized(0.1).rotate).toBe(12);
  });
});

describe("paint order", () => {
  it.each(laidOutSamples.map((work) => [work.meta.title, work] as const))(
    "paints the pages of %s in the checker's stacking order",
    (_title, work) => {
      for (const page of work.pages) {
        const ranks = stackRanks(page.panels);
        const byRank = page.panels.map((p, i) => [ranks[i]!, p.id] as const).sort((a, b) => a[0] - b[0]);
        expect(pagePlan(page.panels).panels.map((p) => p.id)).toEqual(byRank.map(([, id]) => id));
      }
    },
  );
});

describe("frame view box", () => {
  it("is 1000 wide and as high as the trim's aspect", () => {
    expect(pageSizes.map((size) => frameViewBoxHeight(paperFor(size)))).toEqual([1412, 1419, 1422, 1554, 1416]);
  });
});

describe("plan reuse", () => {
  it("plans an unchanged panel record once, so an edit elsewhere keeps its plans", () => {
    const a = panel("a", rect(0, 0, 0.5, 0.5), {
      balloons: [{ text: "a", at: [0.5, 0.5], type: "normal", tail: null }],
    });
    const b = panel("b", rect(0.5, 0, 1, 0.5), {
      balloons: [{ text: "b", at: [0.5, 0.5], type: "normal", tail: null }],
    });
    const before = pagePlan([a, b]);
    const moved = { ...b, balloons: [{ ...b.balloons![0]!, at: [0.1, 0.1] as const }] };
    const after = pagePlan([a, moved]);
    expect(after.panels.find((p) => p.id === "a")).toBe(before.panels.find((p) => p.id === "a"));
    expect(after.letters[0]).toBe(before.letters[0]);
    expect(after.letters[1]).not.toBe(before.letters[1]);
    expect(after.letters[1]!.at[0]).toBeCloseTo(0.55);
  });
});
