import { describe, expect, it } from "vitest";
import type { Direction } from "./nemu";
import { paintOrder, spreadCount, spreadLabel, spreadOfPage, spreadPages, visiblePage } from "./spreads";

const pagesOf = (n: number) => Array.from({ length: n }, (_, i) => ({ page: i + 1 }));
const numbers = (slots: readonly ({ page: number } | null)[]) => slots.map((p) => p?.page ?? null);

describe("two-page spreads", () => {
  const four = pagesOf(4);
  it.each([
    ["rtl", 0, [null, 1], "P.1", 1],
    ["rtl", 1, [3, 2], "P.2–3", 2],
    ["rtl", 2, [null, 4], "P.4", 4],
    ["rtl", 3, [null, null], "—", null],
    ["ltr", 0, [1, null], "P.1", 1],
    ["ltr", 1, [2, 3], "P.2–3", 2],
    ["ltr", 2, [4, null], "P.4", 4],
    ["ltr", -1, [1, null], "P.1", 1],
  ] as const)("%s spread %i", (direction, spread, slots, label, visible) => {
    expect(numbers(spreadPages(four, spread, true, direction))).toEqual(slots);
    expect(spreadLabel(four, spread, true, direction)).toBe(label);
    expect(visiblePage(four, spread, true, direction)?.page ?? null).toBe(visible);
  });

  it("puts the first-read page on the right for any direction other than ltr", () => {
    expect(numbers(spreadPages(four, 1, true, "ttb" as Direction))).toEqual([3, 2]);
  });

  it("shows the lone last page of an even work in the first-read slot", () => {
    expect(numbers(spreadPages(pagesOf(2), 1, true, "rtl"))).toEqual([null, 2]);
  });
});

describe("one-page spreads", () => {
  const four = pagesOf(4);
  it.each([
    ["rtl", 2, [null, 3]],
    ["ltr", 2, [3, null]],
    ["rtl", 9, [null, 4]],
    ["rtl", -1, [null, 1]],
  ] as const)("%s spread %i (clamped into the pages)", (direction, spread, slots) => {
    expect(numbers(spreadPages(four, spread, false, direction))).toEqual(slots);
    expect(spreadLabel(four, spread, false, direction)).toBe(`P.${slots[0] ?? slots[1]}`);
  });
});

describe("counting and finding spreads", () => {
  it("counts and finds spreads in both views", () => {
    expect(spreadCount(pagesOf(4), true)).toBe(3);
    expect(spreadCount(pagesOf(4), false)).toBe(4);
    expect(spreadCount(pagesOf(5), true)).toBe(3);
    expect([0, 1, 2, 3].map((p) => spreadOfPage(p, true))).toEqual([0, 1, 1, 2]);
    expect([0, 1, 2, 3].map((p) => spreadOfPage(p, false))).toEqual([0, 1, 2, 3]);
  });

  it("handles a work without pages", () => {
    for (const twoPage of [true, false]) {
      expect(spreadPages([], 0, twoPage, "rtl")).toEqual([null, null]);
      expect(visiblePage([], 0, twoPage, "rtl")).toBeNull();
      expect(spreadLabel([], 0, twoPage, "rtl")).toBe("—");
    }
    expect(spreadCount([], true)).toBe(1);
    expect(spreadCount([], false)).toBe(0);
  });
});

describe("paintOrder", () => {
  const names = (panels: { name: string }[]) => panels.map((p) => p.name);

  it("paints a z-keyed panel above unkeyed ones, the first unkeyed panel on top of later ones", () => {
    expect(names(paintOrder([{ name: "A", z: 1 }, { name: "B" }, { name: "C" }]))).toEqual(["C", "B", "A"]);
  });

  it("breaks a tie by painting the later panel first", () => {
    expect(names(paintOrder([{ name: "A", z: -1 }, { name: "B" }]))).toEqual(["B", "A"]);
  });

  it("reads a null z as absent and keeps the input unchanged", () => {
    const input = [{ name: "over" }, { name: "cell", z: null }, { name: "top", z: 3 }];
    expect(names(paintOrder(input))).toEqual(["cell", "over", "top"]);
    expect(names(input)).toEqual(["over", "cell", "top"]);
  });
});
