export interface PdfPage {
  readonly width: number;
  readonly height: number;
  readonly pixels: Uint8Array;
}
export function pdfPages(file: string): {
  count: number;
  sizes: { widthMm: number; heightMm: number }[];
};
export function pdfText(file: string): string;
export function pdfPixels(file: string, dpi?: number): PdfPage[];
export function countPixels(
  page: PdfPage,
  test: (r: number, g: number, b: number) => boolean,
): number;
export function strayAtTrim(
  page: PdfPage,
  sheet: { sheetMm: readonly [number, number]; bleedMm: number },
  options?: { bandMm?: number; clearMm?: number },
): number;
export function inkOfAnotherSheet(
  page: PdfPage,
  sheet: { sheetMm: readonly [number, number]; bleedMm: number },
  options?: { slantPx?: number },
): number;
export function withSliverOf(
  page: PdfPage,
  next: PdfPage,
  rows: number,
): PdfPage;
