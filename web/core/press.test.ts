import { describe, expect, it } from "vitest";
import { pressSheetFor, printCss, sheetPixels } from "./press";

describe("pressSheetFor", () => {
  it.each([
    ["B5", 3, [182, 257], [188, 263], 3],
    ["B4", 3, [257, 364], [263, 370], 3],
    ["A5", 2.5, [148, 210], [153, 215], 2.5],
    ["B6", 3, [128, 182], [134, 188], 3],
    ["shinsho", 1, [112, 174], [114, 176], 1],
  ] as const)("%s with a bleed of %s", (size, bleed, trim, sheet, used) => {
    expect(pressSheetFor(size, bleed)).toEqual({ trimMm: trim, sheetMm: sheet, bleedMm: used });
  });

  it.each([0, null, -2, Number.NaN, Number.POSITIVE_INFINITY, "3"])("uses no bleed when given %s", (bleed) => {
    expect(pressSheetFor("B5", bleed)).toEqual({ trimMm: [182, 257], sheetMm: [182, 257], bleedMm: 0 });
  });

  it("counts a missing page size as B5 and a missing bleed as 3", () => {
    expect(pressSheetFor()).toEqual(pressSheetFor("B5", 3));
    expect(pressSheetFor(undefined, undefined).sheetMm).toEqual([188, 263]);
  });
});

describe("sheetPixels", () => {
  it("sizes the trimmed page at 96 pixels per inch", () => {
    const { pw, ph } = sheetPixels(pressSheetFor("B5", 3));
    expect(pw).toBeCloseTo((182 * 96) / 25.4, 10);
    expect(ph).toBeCloseTo((257 * 96) / 25.4, 10);
  });
});

describe("printCss", () => {
  it("writes the print rules for a B5 sheet with bleed", () => {
    expect(printCss(pressSheetFor("B5", 3))).toBe(
      [
        "@media print {",
        "    @page { size: 188mm 263mm; margin: 0; }",
        "    .pagewrap {",
        "      width: 188mm; height: 263mm;",
        "      padding: 3mm; box-sizing: border-box; overflow: hidden;",
        "    }",
        "    .page {",
        "      width: 182mm; height: 257mm; aspect-ratio: auto;",
        "      overflow: visible;",
        "    }",
        "  }",
      ].join("\n"),
    );
  });

  it("hides the page's overflow without bleed and writes fractions shortest", () => {
    const none = printCss(pressSheetFor("A5", 0));
    expect(none).toContain("      padding: 0mm; box-sizing: border-box; overflow: hidden;\n");
    expect(none).toContain("\n      overflow: hidden;\n");
    expect(none.endsWith("\n  }")).toBe(true);
    const half = printCss(pressSheetFor("B5", 0.25));
    expect(half).toContain("@page { size: 182.5mm 257.5mm; margin: 0; }");
    expect(half.split("\n")).toHaveLength(11);
  });
});
