import { describe, expect, it } from "vitest";
import { fitPageSize, pageAspect, panelBox, paperFor, pageSizes, trimSizes } from "./paper";

describe("paperFor", () => {
  it.each([
    ["B5", 0.829032, 149.2258, 223.8387, 0.090039],
    ["A5", 0.677419, 121.9355, 182.9032, 0.088056],
    ["B6", 0.587097, 105.6774, 158.5161, 0.087198],
    ["shinsho", 0.56129, 101.0323, 151.5484, 0.048963],
    ["B4", 1.174194, 211.3548, 317.0323, 0.088804],
  ] as const)("%s scales the manuscript sheet's basic frame by its height", (key, scale, fw, fh, insetX) => {
    const paper = paperFor(key);
    expect(paper.pageSize).toBe(key);
    expect(paper.trimMm).toEqual(trimSizes[key]);
    expect(paper.scale).toBeCloseTo(scale, 6);
    expect(paper.basicFrameMm[0]).toBeCloseTo(fw, 4);
    expect(paper.basicFrameMm[1]).toBeCloseTo(fh, 4);
    expect(paper.insetX).toBeCloseTo(insetX, 6);
    expect(paper.insetY).toBeCloseTo(2 / 31, 12);
  });

  it("lists the five sizes in order and gives shinsho the narrowest side margins", () => {
    expect(pageSizes).toEqual(["B5", "A5", "B6", "shinsho", "B4"]);
    const narrowest = [...pageSizes].sort((a, b) => paperFor(a).insetX - paperFor(b).insetX)[0];
    expect(narrowest).toBe("shinsho");
  });
});

describe("fitPageSize", () => {
  const b5 = paperFor("B5");
  it.each([
    ["height-bound, one per row", 800, 600, undefined, { pw: 424, ph: 599 }],
    ["two per row", 500, 900, 2, { pw: 243, ph: 343 }],
    ["never narrower than 110 px", 50, 600, undefined, { pw: 110, ph: 155 }],
  ] as const)("%s", (_name, w, h, perRow, expected) => {
    expect(fitPageSize(b5, w, h, perRow)).toEqual(expected);
  });

  it("takes the side allowance off once before dividing", () => {
    expect(fitPageSize(b5, 414, 10000, 2, 14).pw).toBe(200);
    expect(fitPageSize(b5, 400, 10000, 1, 0).pw).toBe(400);
    expect(pageAspect(b5)).toBeCloseTo(257 / 182, 12);
  });
});

describe("panelBox", () => {
  it("spans the outline, negative for a panel bleeding off the top-left corner", () => {
    const box = panelBox({
      poly: [
        [0.5, -0.06],
        [-0.06, -0.06],
        [-0.06, 0.3],
        [0.52, 0.4],
      ],
    });
    expect(box.x).toBe(-0.06);
    expect(box.y).toBe(-0.06);
    expect(box.w).toBeCloseTo(0.58, 12);
    expect(box.h).toBeCloseTo(0.46, 12);
  });

  it("is an empty box at the origin for an outline without points", () => {
    expect(panelBox({ poly: [] })).toEqual({ x: 0, y: 0, w: 0, h: 0 });
  });
});
