// The sampling pass: a grid of points over the trim tells how much of the
// plate the panels cover and how much of each panel is visible.
//
// Every (sample, polygon) pair is judged by exactly the comparisons of
// `pointInPolygon`, but row by row: on one row each edge crosses at one x,
// and the samples left of that x form a prefix of the row, so a polygon's
// inside samples come out as column spans. Rows are only measured where
// something can change: an outline made of upright and level edges crosses
// every row between two of its vertex heights at the same columns, so the
// rows in between repeat the measured one. Slanted outlines are measured on
// every row they span.

import { crossingX, type PaperGeometry, type Polygon } from "./geometry";
import { samplingRows } from "./thresholds";

export interface SamplingResult {
  /** Samples inside each non-void panel. */
  readonly inside: number[];
  /** Samples at which each non-void panel is the top panel. */
  readonly top: number[];
  /** Samples in the plate and outside every void panel (L). */
  readonly live: number;
  /** Live samples that have a top panel (C). */
  readonly covered: number;
}

/** Signature of the sampling pass, so that another implementation can stand in. */
export type SamplingPass = (
  polygons: readonly Polygon[],
  ranks: readonly number[],
  voids: readonly Polygon[],
  paper: PaperGeometry,
) => SamplingResult;

export function samplingColumns(paper: PaperGeometry): number {
  const [W, H] = paper.trimMm;
  return Math.trunc((samplingRows * W) / H);
}

/** x of sample column c. */
export function sampleX(c: number, columns: number): number {
  return (c + 0.5) / columns;
}

/** y of sample row r. */
export function sampleY(r: number): number {
  return (r + 0.5) / samplingRows;
}

/** Whether the sample lies in the open rectangle of the basic frame. */
export function inPlate(x: number, y: number, paper: PaperGeometry): boolean {
  const { insetX, insetY } = paper;
  return insetX < x && x < 1 - insetX && insetY < y && y < 1 - insetY;
}

interface Grid {
  readonly columns: number;
  readonly xs: Float64Array;
  readonly ys: Float64Array;
  /** Plate columns are [plateFrom, plateTo). */
  readonly plateFrom: number;
  readonly plateTo: number;
  readonly plateRow: Uint8Array;
  /** For each row, the first later row whose plate flag differs (or the row count). */
  readonly plateUntil: Int32Array;
}

const grids = new Map<string, Grid>();

let last: {
  readonly W: number;
  readonly H: number;
  readonly insetX: number;
  readonly insetY: number;
  readonly grid: Grid;
} | null = null;

function gridFor(paper: PaperGeometry): Grid {
  // A work's pages share one paper: skip writing the key for each page.
  const W = paper.trimMm[0];
  const H = paper.trimMm[1];
  const insetX = paper.insetX;
  const insetY = paper.insetY;
  if (last && last.W === W && last.H === H && last.insetX === insetX && last.insetY === insetY) return last.grid;
  const grid = gridForKey(paper);
  last = { W, H, insetX, insetY, grid };
  return grid;
}

function gridForKey(paper: PaperGeometry): Grid {
  const key = `${paper.trimMm[0]},${paper.trimMm[1]},${paper.insetX},${paper.insetY}`;
  const known = grids.get(key);
  if (known) return known;
  const columns = samplingColumns(paper);
  const xs = new Float64Array(columns);
  for (let c = 0; c < columns; c++) xs[c] = sampleX(c, columns);
  const ys = new Float64Array(samplingRows);
  const plateRow = new Uint8Array(samplingRows);
  for (let r = 0; r < samplingRows; r++) {
    ys[r] = sampleY(r);
    plateRow[r] = paper.insetY < ys[r]! && ys[r]! < 1 - paper.insetY ? 1 : 0;
  }
  // The sample columns increase, so the plate's columns are one contiguous span.
  let plateFrom = 0;
  while (plateFrom < columns && !(paper.insetX < xs[plateFrom]!)) plateFrom++;
  let plateTo = plateFrom;
  while (plateTo < columns && xs[plateTo]! < 1 - paper.insetX) plateTo++;
  const plateUntil = new Int32Array(samplingRows);
  for (let r = samplingRows - 1; r >= 0; r--) {
    const next = r + 1;
    plateUntil[r] = next < samplingRows && plateRow[next] === plateRow[r] ? plateUntil[next]! : next;
  }
  const grid: Grid = { columns, xs, ys, plateFrom, plateTo, plateRow, plateUntil };
  grids.set(key, grid);
  return grid;
}

/** Number of the increasing sample positions that lie below `crossing` (xs[k] < crossing), exactly. */
function samplesBelow(crossing: number, xs: Float64Array, columns: number): number {
  if (!(xs[0]! < crossing)) return 0;
  if (xs[columns - 1]! < crossing) return columns;
  let k = Math.floor(crossing * columns + 0.5);
  if (k < 1) k = 1;
  if (k > columns - 1) k = columns - 1;
  while (k > 0 && !(xs[k - 1]! < crossing)) k--;
  while (k < columns && xs[k]! < crossing) k++;
  return k;
}

/**
 * The outlines of one page (panels, then voids) in flat buffers that are
 * kept from page to page: a work's first check measures hundreds of pages
 * before the engine has optimised anything, and there every small buffer and
 * every fractional number handled costs an allocation.
 *
 * Heights are kept as row indexes as well: rowOf(h) counts the sample rows
 * strictly above h, so a row r lies below h exactly when r >= rowOf(h), and
 * the comparisons of `pointInPolygon` against a row become comparisons of
 * whole numbers.
 */
class Outlines {
  count = 0;
  /** Outline o's vertices are first[o] … first[o + 1] − 1; vertex v lies at coords[2v], coords[2v + 1]. */
  first = new Int32Array(16);
  coords = new Float64Array(128);
  /** rowOf of each vertex's y. */
  vertexRow = new Int32Array(64);
  /** rowOf of the outline's lowest and highest y: rows from minRow up to maxRow − 1 cross it. */
  minRow = new Int32Array(16);
  maxRow = new Int32Array(16);
  /**
   * Finite, with every edge upright or level: an upright edge crosses at its
   * own x on every row it spans, a level one on none.
   */
  rectilinear = new Uint8Array(16);
  /** The crossings last measured (at the outline's first vertex slot), their number and the row up to which they hold. */
  known = new Int32Array(64);
  knownCount = new Int32Array(16);
  knownUntil = new Int32Array(16);

  load(panels: readonly Polygon[], voids: readonly Polygon[], grid: Grid): void {
    const count = panels.length + voids.length;
    let vertices = 0;
    for (let q = 0; q < panels.length; q++) vertices += panels[q]!.length;
    for (let v = 0; v < voids.length; v++) vertices += voids[v]!.length;
    if (count + 1 > this.first.length) {
      const size = 2 * (count + 1);
      this.first = new Int32Array(size);
      this.minRow = new Int32Array(size);
      this.maxRow = new Int32Array(size);
      this.rectilinear = new Uint8Array(size);
      this.knownCount = new Int32Array(size);
      this.knownUntil = new Int32Array(size);
    }
    if (vertices > this.known.length) {
      this.known = new Int32Array(2 * vertices);
      this.vertexRow = new Int32Array(2 * vertices);
      this.coords = new Float64Array(4 * vertices);
    }
    this.count = 0;
    this.first[0] = 0;
    for (let q = 0; q < panels.length; q++) this.add(panels[q]!, grid);
    for (let v = 0; v < voids.length; v++) this.add(voids[v]!, grid);
  }

  private add(polygon: Polygon, grid: Grid): void {
    const o = this.count++;
    const from = this.first[o]!;
    const n = polygon.length;
    const coords = this.coords;
    let minY = Infinity;
    let maxY = -Infinity;
    let rectilinear = 1;
    for (let i = 0; i < n; i++) {
      const point = polygon[i]!;
      const next = polygon[i + 1 === n ? 0 : i + 1]!;
      const x = point[0];
      const y = point[1];
      coords[2 * (from + i)] = x;
      coords[2 * (from + i) + 1] = y;
      this.vertexRow[from + i] = samplesBelow(y, grid.ys, samplingRows);
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
      if (!Number.isFinite(x) || !Number.isFinite(y) || (x !== next[0] && y !== next[1])) rectilinear = 0;
    }
    this.first[o + 1] = from + n;
    this.minRow[o] = samplesBelow(minY, grid.ys, samplingRows);
    this.maxRow[o] = samplesBelow(maxY, grid.ys, samplingRows);
    this.rectilinear[o] = rectilinear;
    this.knownCount[o] = 0;
    this.knownUntil[o] = 0;
  }
}

/**
 * Writes outline o's crossing counts for row r (at height y) at
 * sig[at + 1 …], sorted, and their number at sig[at]; returns the next free
 * slot.
 */
function writeCrossings(
  shapes: Outlines,
  o: number,
  r: number,
  y: number,
  grid: Grid,
  sig: Int32Array,
  at: number,
): number {
  const from = shapes.first[o]!;
  const known = shapes.known;
  if (r < shapes.knownUntil[o]!) {
    const m = shapes.knownCount[o]!;
    sig[at] = m;
    for (let i = 0; i < m; i++) sig[at + 1 + i] = known[from + i]!;
    return at + 1 + m;
  }
  const coords = shapes.coords;
  const rows = shapes.vertexRow;
  const end = shapes.first[o + 1]!;
  let m = 0;
  // No edge crosses a row above every vertex or at or below the lowest one.
  if (r >= shapes.minRow[o]! && r < shapes.maxRow[o]!) {
    for (let i = from; i < end; i++) {
      const j = i + 1 === end ? from : i + 1;
      // yi > y exactly when r < rowOf(yi).
      if (r < rows[i]! !== r < rows[j]!) {
        const k = samplesBelow(
          crossingX(coords[2 * i]!, coords[2 * i + 1]!, coords[2 * j]!, coords[2 * j + 1]!, y),
          grid.xs,
          grid.columns,
        );
        // Insertion keeps the few crossings sorted.
        let p = at + 1 + m;
        while (p > at + 1 && sig[p - 1]! > k) {
          sig[p] = sig[p - 1]!;
          p--;
        }
        sig[p] = k;
        m++;
      }
    }
  }
  sig[at] = m;
  if (shapes.rectilinear[o]) {
    // Which edges cross changes only where the row passes a vertex.
    let until = samplingRows;
    for (let i = from; i < end; i++) {
      const vr = rows[i]!;
      if (vr > r && vr < until) until = vr;
    }
    for (let i = 0; i < m; i++) known[from + i] = sig[at + 1 + i]!;
    shapes.knownCount[o] = m;
    shapes.knownUntil[o] = until;
  }
  return at + 1 + m;
}

/** The first row, after row r, on which outline o's crossings may differ from row r's. */
function steadyUntil(shapes: Outlines, o: number, r: number): number {
  if (shapes.rectilinear[o]) return shapes.knownUntil[o]!;
  if (r >= shapes.maxRow[o]!) return samplingRows;
  if (r < shapes.minRow[o]!) return shapes.minRow[o]!;
  return r + 1;
}

/** Sorted, disjoint column spans [from, to) in reusable buffers. */
class SpanSet {
  private starts = new Int32Array(64);
  private ends = new Int32Array(64);
  private size = 0;

  /** Empties the set, making room for `capacity` spans. */
  clear(capacity: number): void {
    if (capacity + 1 > this.starts.length) {
      this.starts = new Int32Array(2 * (capacity + 1));
      this.ends = new Int32Array(2 * (capacity + 1));
    }
    this.size = 0;
  }

  /** Adds [a, b) and returns how many of its columns the set did not hold yet. */
  add(a: number, b: number): number {
    const { starts, ends } = this;
    let i = 0;
    while (i < this.size && ends[i]! < a) i++;
    let j = i;
    let held = 0;
    let from = a;
    let to = b;
    while (j < this.size && starts[j]! <= b) {
      const s = starts[j]!;
      const e = ends[j]!;
      const overlap = Math.min(e, b) - Math.max(s, a);
      if (overlap > 0) held += overlap;
      if (s < from) from = s;
      if (e > to) to = e;
      j++;
    }
    // Spans i … j − 1 merge with the new one into [from, to).
    const shift = 1 - (j - i);
    if (shift > 0) {
      for (let k = this.size - 1; k >= j; k--) {
        starts[k + shift] = starts[k]!;
        ends[k + shift] = ends[k]!;
      }
    } else if (shift < 0) {
      for (let k = j; k < this.size; k++) {
        starts[k + shift] = starts[k]!;
        ends[k + shift] = ends[k]!;
      }
    }
    starts[i] = from;
    ends[i] = to;
    this.size += shift;
    return b - a - held;
  }

  /** Columns of the set within [a, b). */
  countWithin(a: number, b: number): number {
    let count = 0;
    for (let k = 0; k < this.size; k++) {
      const overlap = Math.min(this.ends[k]!, b) - Math.max(this.starts[k]!, a);
      if (overlap > 0) count += overlap;
    }
    return count;
  }

  /** Columns within [a, b) held by both sets. */
  sharedWithin(other: SpanSet, a: number, b: number): number {
    let count = 0;
    let i = 0;
    let j = 0;
    while (i < this.size && j < other.size) {
      const endI = this.ends[i]!;
      const endJ = other.ends[j]!;
      const overlap = Math.min(endI, endJ, b) - Math.max(this.starts[i]!, other.starts[j]!, a);
      if (overlap > 0) count += overlap;
      if (endI < endJ) i++;
      else j++;
    }
    return count;
  }
}

/**
 * Adds the column spans of the polygon whose sorted crossing counts sit at
 * sig[at + 1 …] to the set; a column is inside when an odd number of
 * crossings lie right of it. Leaves in `result` the spans' length and how
 * many of their columns the set did not hold yet.
 */
function addSpans(sig: Int32Array, at: number, set: SpanSet, result: Int32Array): void {
  const m = sig[at]!;
  let length = 0;
  let fresh = 0;
  let from = 0;
  for (let i = 0; i < m; i++) {
    const to = sig[at + 1 + i]!;
    if ((m - i) % 2 === 1 && to > from) {
      length += to - from;
      fresh += set.add(from, to);
    }
    from = to;
  }
  result[0] = length;
  result[1] = fresh;
}

/** Adds `rows` times each row count to its total. */
function addRows(rows: number, rowCounts: Int32Array, totals: number[]): void {
  for (let q = 0; q < totals.length; q++) totals[q]! += rows * rowCounts[q]!;
}

/** Buffers kept from page to page, grown to the largest page seen. */
const outlines = new Outlines();
const claimed = new SpanSet();
const voided = new SpanSet();
const counted = new Int32Array(2);
const everyRow = new Uint8Array(samplingRows);
let sig = new Int32Array(64);
let prevSig = new Int32Array(64);
let perPanel = new Int32Array(64);

export const samplePage: SamplingPass = (polygons, ranks, voids, paper) => {
  const grid = gridFor(paper);
  const panelCount = polygons.length;
  const shapes = outlines;
  shapes.load(polygons, voids, grid);
  const outlineCount = shapes.count;
  const sigSize = 1 + outlineCount + shapes.first[outlineCount]!;
  if (sigSize > sig.length) {
    sig = new Int32Array(2 * sigSize);
    prevSig = new Int32Array(2 * sigSize);
  }
  let prevLength = -1;
  if (4 * panelCount > perPanel.length) perPanel = new Int32Array(8 * panelCount);
  // Four rows of one entry per panel: the stack order, where each panel's
  // crossings start in `sig`, and the row's counts of inside and top samples.
  const topDown = perPanel.subarray(0, panelCount);
  const panelAt = perPanel.subarray(panelCount, 2 * panelCount);
  const rowInside = perPanel.subarray(2 * panelCount, 3 * panelCount);
  const rowTop = perPanel.subarray(3 * panelCount, 4 * panelCount);

  // From the top of the stack down: a sample belongs to the first panel that
  // claims it; equal ranks keep their list order.
  for (let i = 0; i < panelCount; i++) {
    let p = i;
    while (p > 0 && ranks[topDown[p - 1]!]! < ranks[i]!) {
      topDown[p] = topDown[p - 1]!;
      p--;
    }
    topDown[p] = i;
  }
  claimed.clear(sigSize);
  voided.clear(sigSize);

  const inside = new Array<number>(panelCount).fill(0);
  const top = new Array<number>(panelCount).fill(0);
  let live = 0;
  let covered = 0;
  rowInside.fill(0);
  rowTop.fill(0);
  let rowLive = 0;
  let rowCovered = 0;
  // Rows that repeat the last measured one, not yet added to the counts.
  let repeats = 0;

  // Rows crossed by a slanted outline: its crossings may move on every one of them.
  everyRow.fill(0);
  for (let o = 0; o < outlineCount; o++) {
    if (!shapes.rectilinear[o]) everyRow.fill(1, shapes.minRow[o]!, shapes.maxRow[o]!);
  }

  let r = 0;
  while (r < samplingRows) {
    const y = grid.ys[r]!;
    const plateRow = grid.plateRow[r]!;
    sig[0] = plateRow;
    let at = 1;
    for (let q = 0; q < panelCount; q++) {
      panelAt[q] = at;
      at = writeCrossings(shapes, q, r, y, grid, sig, at);
    }
    const voidFrom = at;
    for (let o = panelCount; o < outlineCount; o++) at = writeCrossings(shapes, o, r, y, grid, sig, at);

    let same = at === prevLength;
    for (let i = 0; same && i < at; i++) same = sig[i] === prevSig[i];

    if (!same) {
      addRows(repeats, rowInside, inside);
      addRows(repeats, rowTop, top);
      live += repeats * rowLive;
      covered += repeats * rowCovered;
      repeats = 0;
      claimed.clear(sigSize);
      for (let t = 0; t < panelCount; t++) {
        const q = topDown[t]!;
        addSpans(sig, panelAt[q]!, claimed, counted);
        rowInside[q] = counted[0]!;
        rowTop[q] = counted[1]!;
      }
      rowLive = 0;
      rowCovered = 0;
      if (plateRow) {
        voided.clear(sigSize);
        for (let v = voidFrom; v < at; v += 1 + sig[v]!) addSpans(sig, v, voided, counted);
        const { plateFrom, plateTo } = grid;
        rowLive = plateTo - plateFrom - voided.countWithin(plateFrom, plateTo);
        rowCovered = claimed.countWithin(plateFrom, plateTo) - claimed.sharedWithin(voided, plateFrom, plateTo);
      }
      const swap = prevSig;
      prevSig = sig;
      sig = swap;
      prevLength = at;
    }

    // The following rows repeat this one until some outline or the plate may change.
    let next = r + 1;
    if (!everyRow[r]) {
      let until = grid.plateUntil[r]!;
      for (let o = 0; o < outlineCount && until > next; o++) {
        const steady = steadyUntil(shapes, o, r);
        if (steady < until) until = steady;
      }
      if (until > next) next = until;
    }
    repeats += next - r;
    r = next;
  }
  addRows(repeats, rowInside, inside);
  addRows(repeats, rowTop, top);
  live += repeats * rowLive;
  covered += repeats * rowCovered;
  return { inside, top, live, covered };
};
