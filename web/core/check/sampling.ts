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

function gridFor(paper: PaperGeometry): Grid {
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

/** Number of columns whose sample x lies left of `x` (x < crossing), exactly. */
function columnsLeftOf(crossing: number, xs: Float64Array, columns: number): number {
  if (!(xs[0]! < crossing)) return 0;
  if (xs[columns - 1]! < crossing) return columns;
  let k = Math.floor(crossing * columns + 0.5);
  if (k < 1) k = 1;
  if (k > columns - 1) k = columns - 1;
  while (k > 0 && !(xs[k - 1]! < crossing)) k--;
  while (k < columns && xs[k]! < crossing) k++;
  return k;
}

interface Shape {
  readonly coords: Float64Array;
  readonly minY: number;
  readonly maxY: number;
  /**
   * Finite, with every edge upright or level: an upright edge crosses at its
   * own x on every row it spans, a level one on none.
   */
  readonly rectilinear: boolean;
  /** The crossings last measured and the height up to which they hold. */
  readonly known: Int32Array;
  knownCount: number;
  knownUntil: number;
}

function shapeOf(polygon: Polygon): Shape {
  const n = polygon.length;
  const coords = new Float64Array(n * 2);
  let minY = Infinity;
  let maxY = -Infinity;
  let rectilinear = true;
  for (let i = 0; i < n; i++) {
    const x = polygon[i]![0];
    const y = polygon[i]![1];
    const next = polygon[i + 1 === n ? 0 : i + 1]!;
    const nx = next[0];
    const ny = next[1];
    coords[2 * i] = x;
    coords[2 * i + 1] = y;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
    if (!Number.isFinite(x) || !Number.isFinite(y) || (x !== nx && y !== ny)) rectilinear = false;
  }
  return { coords, minY, maxY, rectilinear, known: new Int32Array(n), knownCount: 0, knownUntil: -Infinity };
}

/**
 * Writes the polygon's crossing counts for row y at sig[at + 1 …], sorted,
 * and their number at sig[at]; returns the next free slot.
 */
function writeCrossings(shape: Shape, y: number, grid: Grid, sig: Int32Array, at: number): number {
  if (y < shape.knownUntil) {
    const m = shape.knownCount;
    sig[at] = m;
    for (let i = 0; i < m; i++) sig[at + 1 + i] = shape.known[i]!;
    return at + 1 + m;
  }
  const coords = shape.coords;
  const n = coords.length >> 1;
  let m = 0;
  // No edge crosses a row above every vertex or at or below the lowest one.
  if (y >= shape.minY && y < shape.maxY) {
    for (let i = 0; i < n; i++) {
      const j = i + 1 === n ? 0 : i + 1;
      const yi = coords[2 * i + 1]!;
      const yj = coords[2 * j + 1]!;
      if (yi > y !== yj > y) {
        const k = columnsLeftOf(crossingX(coords[2 * i]!, yi, coords[2 * j]!, yj, y), grid.xs, grid.columns);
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
  if (shape.rectilinear) {
    // Which edges cross changes only where the row passes a vertex.
    let until = Infinity;
    for (let i = 0; i < n; i++) {
      const vy = coords[2 * i + 1]!;
      if (vy > y && vy < until) until = vy;
    }
    for (let i = 0; i < m; i++) shape.known[i] = sig[at + 1 + i]!;
    shape.knownCount = m;
    shape.knownUntil = until;
  }
  return at + 1 + m;
}

/** The height below which the polygon's crossings stay as measured on row y. */
function steadyUntil(shape: Shape, y: number): number {
  if (shape.rectilinear) return shape.knownUntil;
  if (y >= shape.maxY) return Infinity;
  if (y < shape.minY) return shape.minY;
  return y;
}

/** Sorted, disjoint column spans [from, to) in reusable buffers. */
class SpanSet {
  private readonly starts: Int32Array;
  private readonly ends: Int32Array;
  private size = 0;

  constructor(capacity: number) {
    this.starts = new Int32Array(capacity + 1);
    this.ends = new Int32Array(capacity + 1);
  }

  clear(): void {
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

export const samplePage: SamplingPass = (polygons, ranks, voids, paper) => {
  const grid = gridFor(paper);
  const panelCount = polygons.length;
  const shapes = polygons.map(shapeOf);
  const voidShapes = voids.map(shapeOf);
  let sigSize = 1;
  for (let q = 0; q < shapes.length; q++) sigSize += 1 + (shapes[q]!.coords.length >> 1);
  for (let v = 0; v < voidShapes.length; v++) sigSize += 1 + (voidShapes[v]!.coords.length >> 1);
  let sig = new Int32Array(sigSize);
  let prevSig = new Int32Array(sigSize);
  let prevLength = -1;

  // From the top of the stack down: a sample belongs to the first panel that claims it.
  const topDown = Array.from({ length: panelCount }, (_, i) => i).sort((a, b) => ranks[b]! - ranks[a]!);
  const panelAt = new Int32Array(panelCount);
  const claimed = new SpanSet(sigSize);
  const voided = new SpanSet(sigSize);
  const counted = new Int32Array(2);

  const inside = new Array<number>(panelCount).fill(0);
  const top = new Array<number>(panelCount).fill(0);
  let live = 0;
  let covered = 0;
  const rowInside = new Int32Array(panelCount);
  const rowTop = new Int32Array(panelCount);
  let rowLive = 0;
  let rowCovered = 0;
  // Rows that repeat the last measured one, not yet added to the counts.
  let repeats = 0;

  // Rows crossed by a slanted outline: its crossings may move on every one of them.
  const everyRow = new Uint8Array(samplingRows);
  for (const shape of [...shapes, ...voidShapes]) {
    if (shape.rectilinear) continue;
    for (let row = 0; row < samplingRows; row++) {
      const y = grid.ys[row]!;
      if (!(y >= shape.maxY || y < shape.minY)) everyRow[row] = 1;
    }
  }

  let r = 0;
  while (r < samplingRows) {
    const y = grid.ys[r]!;
    const plateRow = grid.plateRow[r]!;
    sig[0] = plateRow;
    let at = 1;
    for (let q = 0; q < panelCount; q++) {
      panelAt[q] = at;
      at = writeCrossings(shapes[q]!, y, grid, sig, at);
    }
    const voidFrom = at;
    for (let v = 0; v < voidShapes.length; v++) at = writeCrossings(voidShapes[v]!, y, grid, sig, at);

    let same = at === prevLength;
    for (let i = 0; same && i < at; i++) same = sig[i] === prevSig[i];

    if (!same) {
      addRows(repeats, rowInside, inside);
      addRows(repeats, rowTop, top);
      live += repeats * rowLive;
      covered += repeats * rowCovered;
      repeats = 0;
      claimed.clear();
      for (let t = 0; t < panelCount; t++) {
        const q = topDown[t]!;
        addSpans(sig, panelAt[q]!, claimed, counted);
        rowInside[q] = counted[0]!;
        rowTop[q] = counted[1]!;
      }
      rowLive = 0;
      rowCovered = 0;
      if (plateRow) {
        voided.clear();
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
      let until = Infinity;
      for (let q = 0; q < panelCount; q++) until = Math.min(until, steadyUntil(shapes[q]!, y));
      for (let v = 0; v < voidShapes.length; v++) until = Math.min(until, steadyUntil(voidShapes[v]!, y));
      const plateEnd = grid.plateUntil[r]!;
      while (next < plateEnd && grid.ys[next]! < until) next++;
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
