// Sizes of the page as the program embeds it: every file of the build, raw and
// compressed with Brotli at the quality and mode the embedding uses, and the
// total of what the first load fetches (the page, its script and style sheet,
// and the Latin face, which every screen needs for its digits and Latin text).
//
//   npm run build && npx tsx bench/assets.ts
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const dist = new URL("../dist/", import.meta.url).pathname;

function brotli(path: string): number {
  const mode = path.endsWith(".woff2")
    ? constants.BROTLI_MODE_FONT
    : /\.(js|css|html)$/.test(path)
      ? constants.BROTLI_MODE_TEXT
      : constants.BROTLI_MODE_GENERIC;
  const bytes = readFileSync(path);
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_MODE]: mode,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

function files(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
const html = readFileSync(join(dist, "index.html"), "utf8");
const linked = [...html.matchAll(/(?:src|href)="\.?\/?(assets\/[^"]+)"/g)].map((m) => m[1]!);
const firstLoad = new Set(["index.html", ...linked]);
for (const path of files(join(dist, "assets")))
  if (/geist-latin-wght/.test(path)) firstLoad.add(path.slice(dist.length));

let raw = 0;
let packed = 0;
console.log(`${"file".padEnd(52)}        raw     brotli   first load`);
for (const path of files(dist).sort()) {
  const name = path.slice(dist.length);
  const size = statSync(path).size;
  const compressed = brotli(path);
  const first = firstLoad.has(name);
  if (first) {
    raw += size;
    packed += compressed;
  }
  console.log(`${name.padEnd(52)} ${kb(size).padStart(10)} ${kb(compressed).padStart(10)}   ${first ? "yes" : ""}`);
}
console.log(`first load: ${kb(raw)} raw, ${kb(packed)} brotli (goal 250 KB brotli)`);
