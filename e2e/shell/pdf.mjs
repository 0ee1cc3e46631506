// Reads a printed PDF back with poppler's tools: its pages and their sizes
// (pdfinfo), its text (pdftotext) and each page as pixels (pdftoppm), for the
// print checks of both the browser and the desktop program.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const MM_PER_PT = 25.4 / 72;

/** The number of pages and each page's size in millimetres. */
export function pdfPages(file) {
  const summary = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const count = Number(/^Pages:\s+(\d+)/m.exec(summary)?.[1]);
  const sized = execFileSync(
    "pdfinfo",
    ["-f", "1", "-l", String(count), file],
    { encoding: "utf8" },
  );
  const sizes = [
    ...sized.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm),
  ].map((m) => ({
    widthMm: Number(m[1]) * MM_PER_PT,
    heightMm: Number(m[2]) * MM_PER_PT,
  }));
  return { count, sizes };
}

/** The PDF's text, pages in order. */
export function pdfText(file) {
  return execFileSync("pdftotext", ["-enc", "UTF-8", file, "-"], {
    encoding: "utf8",
  });
}

/** Parses a binary PPM (P6, 8 bits per channel). */
function readPpm(bytes) {
  let at = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[at]))) at++;
    if (bytes[at] === 0x23) {
      while (bytes[at] !== 0x0a) at++;
      continue;
    }
    let word = "";
    while (!/\s/.test(String.fromCharCode(bytes[at])))
      word += String.fromCharCode(bytes[at++]);
    fields.push(word);
  }
  at++; // the one blank after the maximum value
  const [magic, width, height] = [
    fields[0],
    Number(fields[1]),
    Number(fields[2]),
  ];
  if (magic !== "P6" || fields[3] !== "255")
    throw new Error(`not an 8-bit P6 image: ${fields.join(" ")}`);
  return { width, height, pixels: bytes.subarray(at, at + width * height * 3) };
}

/** Each page drawn at `dpi` as {width, height, pixels} (RGB bytes). */
export function pdfPixels(file, dpi = 24) {
  const folder = mkdtempSync(join(tmpdir(), "quillmar-pdf-"));
  try {
    execFileSync("pdftoppm", ["-r", String(dpi), file, join(folder, "page")]);
    return readdirSync(folder)
      .filter((name) => name.endsWith(".ppm"))
      .sort()
      .map((name) => readPpm(readFileSync(join(folder, name))));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** How many pixels of a page pass `test(r, g, b)`. */
export function countPixels(page, test) {
  let count = 0;
  for (let i = 0; i + 2 < page.pixels.length; i += 3) {
    if (test(page.pixels[i], page.pixels[i + 1], page.pixels[i + 2])) count++;
  }
  return count;
}

/** Whether the pixel at byte `i` is ink: darker than light grey, or clearly coloured. */
function isInk(pixels, i) {
  const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
  return Math.min(r, g, b) < 180 || Math.max(r, g, b) - Math.min(r, g, b) > 60;
}

/**
 * The ink in a printed page's bleed that does not come from its own sheet:
 * the sheet's art reaches into the bleed only across the trim line, so every
 * inked pixel there has ink beside it one pixel nearer the trim (up to
 * `slantPx` to either side, for slanted frames). Ink that starts in the bleed
 * itself, such as a sliver of the next sheet at the page's bottom edge, is
 * counted; a page that holds its own sheet only gives 0.
 */
export function inkOfAnotherSheet(
  page,
  { sheetMm, bleedMm },
  { slantPx = 2 } = {},
) {
  const { width, height, pixels } = page;
  const scale = width / sheetMm[0];
  const at = (x, y) => (y * width + x) * 3;
  const [left, top] = [bleedMm * scale, bleedMm * scale];
  const [right, bottom] = [width - bleedMm * scale, height - bleedMm * scale];
  const inkNear = (x, y, dx, dy) => {
    for (let side = -slantPx; side <= slantPx; side++) {
      const [u, v] = dx === 0 ? [x + side, y + dy] : [x + dx, y + side];
      if (
        u >= 0 &&
        u < width &&
        v >= 0 &&
        v < height &&
        isInk(pixels, at(u, v))
      )
        return true;
    }
    return false;
  };
  let foreign = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const past = [left - x, x + 1 - right, top - y, y + 1 - bottom];
      const most = Math.max(...past);
      if (most <= 0 || !isInk(pixels, at(x, y))) continue;
      // One step towards the trim, across the nearest edge of the bleed.
      const [dx, dy] = [
        [1, 0],
        [-1, 0],
        [0, 1],
        [0, -1],
      ][past.indexOf(most)];
      if (!inkNear(x, y, dx, dy)) foreign++;
    }
  }
  return foreign;
}

/**
 * The pixels along a printed sheet's trim line (within `bandMm` on either
 * side) that are not white although no art is drawn within `clearMm` of
 * them: what a shadow, outline or guide of the screen view leaves in print.
 * Ink is anything darker than light grey or clearly coloured.
 */
export function strayAtTrim(
  page,
  { sheetMm, bleedMm },
  { bandMm = 1.2, clearMm = 1 } = {},
) {
  const { width, height, pixels } = page;
  const scale = width / sheetMm[0];
  const at = (x, y) => (y * width + x) * 3;
  const clear = Math.ceil(clearMm * scale);
  const nearInk = (x, y) => {
    for (
      let v = Math.max(0, y - clear);
      v <= Math.min(height - 1, y + clear);
      v++
    )
      for (
        let u = Math.max(0, x - clear);
        u <= Math.min(width - 1, x + clear);
        u++
      )
        if (isInk(pixels, at(u, v))) return true;
    return false;
  };
  const [left, top] = [bleedMm * scale, bleedMm * scale];
  const [right, bottom] = [width - bleedMm * scale, height - bleedMm * scale];
  const band = bandMm * scale;
  let stray = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const outside = Math.max(left - x, x - right, top - y, y - bottom, 0);
      const inside = Math.min(x - left, right - x, y - top, bottom - y);
      const distance = outside > 0 ? outside : Math.max(inside, 0);
      if (distance > band) continue;
      const i = at(x, y);
      if (pixels[i] === 255 && pixels[i + 1] === 255 && pixels[i + 2] === 255)
        continue;
      if (!nearInk(x, y)) stray++;
    }
  }
  return stray;
}

/**
 * A copy of `page` whose bottom `rows` pixel rows are the top rows of `next`:
 * the sliver of the next sheet that a print which does not begin each sheet
 * on a page of its own leaves at the bottom of the page before. For showing
 * that `inkOfAnotherSheet` finds one.
 */
export function withSliverOf(page, next, rows) {
  const rowBytes = page.width * 3;
  const pixels = Uint8Array.from(page.pixels);
  pixels.set(
    next.pixels.subarray(0, rows * rowBytes),
    (page.height - rows) * rowBytes,
  );
  return { ...page, pixels };
}
