import { describe, expect, it } from "vitest";
import { laidOutSamples } from "../samples";
import type { NemuPage } from "../nemu";
import { anchorInPanel, pointerOnPage } from "./drag";
import { balloonBoxFor, balloonDrawing, balloonStyleOf, outlineStroke, tailVectorOf } from "./shapes";
import { pageIssues, readerCounter, readerKeyStep, readerPageHeight, readerStep, shownSlots, tocNote } from "./spread";

describe("drag math", () => {
  const box = { x: 0.2, y: 0.1, w: 0.5, h: 0.4 };

  it("turns client coordinates into page fractions", () => {
    expect(pointerOnPage(150, 260, { left: 50, top: 60 }, { pw: 400, ph: 800 })).toEqual([0.25, 0.25]);
    expect(pointerOnPage(1, 1, { left: 0, top: 0 }, { pw: 0, ph: 10 })).toBeNull();
  });

  it.each([
    ["the box's top-left corner", [0.2, 0.1], [0, 0]],
    ["its bottom-right corner", [0.7, 0.5], [1, 1]],
    ["a place past the box, unclamped", [0.95, -0.02], [1.5, -0.3]],
    ["a place that needs rounding", [0.2 + 0.5 / 3, 0.1], [0.3333, 0]],
  ] as const)("anchors %s", (_name, position, anchor) => {
    expect(anchorInPanel(position, box)).toEqual(anchor);
  });

  it("gives no anchor in a box without width or height", () => {
    expect(anchorInPanel([0.3, 0.3], { ...box, w: 0 })).toBeNull();
    expect(anchorInPanel([0.3, 0.3], { ...box, h: Number.NaN })).toBeNull();
  });
});

describe("balloon shapes", () => {
  it.each([
    ["mono", false],
    ["none", false],
    ["constructor", false],
    ["toString", false],
    [undefined, true],
    ["cloud2", true],
  ] as const)("type %s has an outline style: %s", (type, has) => {
    expect(balloonStyleOf(type) !== null).toBe(has);
  });

  it("knows only the eight tail directions", () => {
    expect(tailVectorOf("bottom-left")).toEqual([-0.7, 0.7]);
    expect([tailVectorOf(null), tailVectorOf("hasOwnProperty"), tailVectorOf("down")]).toEqual([null, null, null]);
  });

  it("fits no box without a style or a measured size", () => {
    const style = balloonStyleOf("normal");
    expect(balloonBoxFor(null, 100, 40)).toBeNull();
    expect(balloonBoxFor(style, 0, 40)).toBeNull();
    expect(balloonBoxFor(style, 100, Number.NaN)).toBeNull();
    expect(balloonBoxFor(style, 100, 40)!.w).toBeCloseTo(174.31, 2);
  });

  it("gives a thought balloon bubbles only with a tail, and a double cloud two rings", () => {
    const thought = balloonStyleOf("thought")!;
    const box = balloonBoxFor(thought, 80, 60)!;
    expect(balloonDrawing("thought", thought, box, 5, null).bubbles).toHaveLength(0);
    const tailed = balloonDrawing("thought", thought, box, 5, tailVectorOf("bottom"));
    expect(tailed.bubbles).toHaveLength(3);
    expect(tailed.paths).toHaveLength(1);
    const cloud2 = balloonStyleOf("cloud2")!;
    expect(balloonDrawing("cloud2", cloud2, balloonBoxFor(cloud2, 80, 60)!, 5, null).paths).toHaveLength(2);
    expect(outlineStroke(600)).toBe("1.81");
  });
});

describe("spread slots", () => {
  const pages = laidOutSamples[0]!.pages;

  it("puts the blank slot where the spread has no page, and one page in single-page view", () => {
    expect(shownSlots(pages, 0, true, "rtl").map((p) => p?.page ?? null)).toEqual([null, 1]);
    expect(shownSlots(pages, 0, false, "rtl").map((p) => p?.page ?? null)).toEqual([1]);
    expect(shownSlots(pages, 1, true, "ltr").map((p) => p?.page ?? null)).toEqual([2, 3]);
    expect(shownSlots([], 0, false, "rtl")).toEqual([null]);
  });

  it("gives each page its own report entry's issues and none without one", () => {
    const issue = { code: "panel-count-low" } as never;
    const report = { pages: [{ page: 2, issues: [issue], metrics: {} as never }], document: [], total: 1 };
    expect(pageIssues(report, 2)).toEqual([issue]);
    expect(pageIssues(report, 3)).toEqual([]);
    expect(pageIssues(undefined, 2)).toEqual([]);
    expect(pageIssues(report, undefined)).toEqual([]);
  });
});

describe("reader", () => {
  it.each([
    ["rtl", "left", 1],
    ["rtl", "right", -1],
    ["ltr", "left", -1],
    ["ltr", "right", 1],
  ] as const)("in a %s work the %s control steps %d, for buttons and keys alike", (direction, side, step) => {
    expect(readerStep(side, direction)).toBe(step);
    expect(readerKeyStep(side === "left" ? "ArrowLeft" : "ArrowRight", direction)).toBe(step);
  });

  it("turns no page for other keys", () => {
    expect(readerKeyStep("ArrowUp", "rtl")).toBeNull();
    expect(readerKeyStep("Enter", "ltr")).toBeNull();
  });

  it("labels the spread, the page count and the counter, with a break before the English counter", () => {
    const four = [1, 2, 3, 4].map((page) => ({ page }) as NemuPage);
    expect(readerCounter(four, 1, true, "rtl", "ja")).toBe("P.2–3 / 4ページ（2 / 3）");
    expect(readerCounter(four, 0, false, "ltr", "en")).toBe("P.1 / 4 · Page 1 of 4");
    expect(readerCounter([], 0, true, "rtl", "en")).toBe("— / 0 · Page 1 of 1");
  });

  it("shows 16 code units of a note and keeps the page height at 120 px or more", () => {
    expect(tocNote("一二三四五六七八九十一二三四五六七八")).toBe("一二三四五六七八九十一二三四五六…");
    expect(tocNote("一二三四五六七八九十一二三四五六")).toBe("一二三四五六七八九十一二三四五六");
    expect([readerPageHeight(300), readerPageHeight(160)]).toEqual([248, 120]);
  });
});
