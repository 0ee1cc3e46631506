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
