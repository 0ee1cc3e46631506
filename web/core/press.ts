// Press sheets: every page printed on a sheet of its trim plus the same bleed
// on all four sides (the binding edge is trimmed too), and the print style
// that sets the printed page to that sheet.

import { bleedReach } from "./layout";
import type { PageSize } from "./nemu";
import { trimSizes, type SizeMm } from "./paper";

export interface PressSheet {
  readonly trimMm: SizeMm;
  readonly sheetMm: SizeMm;
  /** Bleed on each side in mm; 0 means none. */
  readonly bleedMm: number;
}

/** Id of the style element the press view keeps in the document head. */
export const printCssId = "quil-print-css";

/**
 * The document event by which the desktop shell tells the page that a print
 * it asked for failed; its detail is the reason, as text.
 */
export const printFailedEvent = "quillmar-print-failed";

const CSS_PX_PER_MM = 96 / 25.4;

/**
 * The sheet for a page size. A bleed counts only when it is a finite number
 * above 0; anything else that is given (null, 0, negative, not a number) means
 * no bleed.
 */
export function pressSheetFor(pageSize: PageSize = "B5", bleed: unknown = 3): PressSheet {
  const trim = trimSizes[pageSize];
  const bleedMm = typeof bleed === "number" && Number.isFinite(bleed) && bleed > 0 ? bleed : 0;
  return {
    trimMm: trim,
    sheetMm: [trim[0] + 2 * bleedMm, trim[1] + 2 * bleedMm],
    bleedMm,
  };
}

/** The trimmed page in CSS pixels (96 per inch). */
export function sheetPixels(sheet: PressSheet): { pw: number; ph: number } {
  return { pw: sheet.trimMm[0] * CSS_PX_PER_MM, ph: sheet.trimMm[1] * CSS_PX_PER_MM };
}

/** Room for the frame line drawn along a bleeding edge, in mm. */
const FRAME_LINE_MM = 1;

/**
 * How far past the sheet's edge, in CSS pixels across and down, the art of a
 * bleeding panel reaches on screen, where the page does not cut it: bleeding
 * edges lie a share of the page beyond the trim, further out than the bleed.
 */
export function artReachPixels(sheet: PressSheet): { x: number; y: number } {
  const past = (trim: number) =>
    Math.max(0, (bleedReach.high - 1) * trim + FRAME_LINE_MM - sheet.bleedMm) * CSS_PX_PER_MM;
  return { x: past(sheet.trimMm[0]), y: past(sheet.trimMm[1]) };
}

/** Numbers as their shortest decimal text (188, 3, 182.5). */
const mm = (n: number): string => String(n);

export function printCss(sheet: PressSheet): string {
  const [sw, sh] = sheet.sheetMm;
  const [tw, th] = sheet.trimMm;
  return [
    "@media print {",
    `    @page { size: ${mm(sw)}mm ${mm(sh)}mm; margin: 0; }`,
    "    .pagewrap {",
    `      width: ${mm(sw)}mm; height: ${mm(sh)}mm;`,
    `      padding: ${mm(sheet.bleedMm)}mm; box-sizing: border-box; overflow: hidden;`,
    "    }",
    "    .page {",
    `      width: ${mm(tw)}mm; height: ${mm(th)}mm; aspect-ratio: auto;`,
    `      overflow: ${sheet.bleedMm !== 0 ? "visible" : "hidden"};`,
    "    }",
    "  }",
  ].join("\n");
}

/** "188×263": a sheet or trim size as the press texts write it. */
export function sizeText(size: SizeMm): string {
  return `${mm(size[0])}×${mm(size[1])}`;
}
