// The sampling pass: a grid of points over the trim tells how much of the
// plate the panels cover and how much of each panel is visible.
//
// Every (sample, polygon) pair is judged by exactly the comparisons of
// `pointInPolygon`, but row by row: on one row each edge crosses at one x,
// and the samples left of that x form a prefix of the row, so a polygon's
// inside samples come out as column spans. Rows are only measured where
// something can change: between two of an outline's vertex heights the same
// edges cross every row, an upright one at the same column throughout, and a
// slanted one at a column that only ever moves one way (every step of
// crossingX rounds monotonically in y), so where two rows agree so do all
// rows between them, and a search finds the row where it moves.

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
  // The guess is almost always right, so two comparisons settle it; a
  // crossing that is not a number lands on 0, where no sample lies below it.
  let k = Math.floor(crossing * columns + 0.5);
  if (!(k > 0)) k = 0;
  else if (k > columns) k = columns;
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
  /**
   * For an upright edge between finite vertices, the samples left of its x:
   * it crosses every row it spans exactly there. −1 for any other edge.
   */
  uprightColumns = new Int32Array(64);
  /** Whether edge v runs between finite vertices, so that its crossing column is monotone in the row. */
  finiteEdge = new Uint8Array(64);
  /** The row (or −1) at which a search last found edge v's column to move, and that column. */
  movedRow = new Int32Array(64);
  movedColumn = new Int32Array(64);
  /** rowOf of the outline's lowest and highest y: rows from minRow up to maxRow − 1 cross it. */
  minRow = new Int32Array(16);
  maxRow = new Int32Array(16);
  /** The crossings last measured (at the outline's first vertex slot), their number and the row up to which they hold. */
  known = new Int32Array(64);
  /** Room for one outline's crossings while they are measured. */
  fresh = new Int32Array(64);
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
      this.knownCount = new Int32Array(size);
      this.knownUntil = new Int32Array(size);
    }
    if (vertices > this.known.length) {
      this.known = new Int32Array(2 * vertices);
      this.fresh = new Int32Array(2 * vertices);
      this.vertexRow = new Int32Array(2 * vertices);
      this.uprightColumns = new Int32Array(2 * vertices);
      this.finiteEdge = new Uint8Array(2 * vertices);
      this.movedRow = new Int32Array(2 * vertices);
      this.movedColumn = new Int32Array(2 * vertices);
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
      const finite = Number.isFinite(x) && Number.isFinite(y) && Number.isFinite(next[0]) && Number.isFinite(next[1]);
      this.finiteEdge[from + i] = finite ? 1 : 0;
      this.movedRow[from + i] = -1;
      this.uprightColumns[from + i] = finite && x === next[0] ? samplesBelow(x, grid.xs, grid.columns) : -1;
    }
    this.first[o + 1] = from + n;
    this.minRow[o] = samplesBelow(minY, grid.ys, samplingRows);
    this.maxRow[o] = samplesBelow(maxY, grid.ys, samplingRows);
    this.knownCount[o] = 0;
    this.knownUntil[o] = 0;
  }
}

/**
 * Measures outline o's crossing columns on row r (at height y) into its
 * `known` slots, sorted, with the row up to which they hold; returns whether
 * they differ from the ones measured before.
 */
function measureCrossings(shapes: Outlines, o: number, r: number, y: number, grid: Grid): boolean {
  const from = shapes.first[o]!;
  const coords = shapes.coords;
  const rows = shapes.vertexRow;
  const upright = shapes.uprightColumns;
  const end = shapes.first[o + 1]!;
  const fresh = shapes.fresh;
  // Which edges cross changes only where the row passes a vertex.
  let until = samplingRows;
  for (let i = from; i < end; i++) {
    const vr = rows[i]!;
    if (vr > r && vr < until) until = vr;
  }
  let m = 0;
  // No edge crosses a row above every vertex or at or below the lowest one.
  if (r >= shapes.minRow[o]! && r < shapes.maxRow[o]!) {
    for (let i = from; i < end; i++) {
      const j = i + 1 === end ? from : i + 1;
      // yi > y exactly when r < rowOf(yi).
      if (r < rows[i]! !== r < rows[j]!) {
        // An upright edge's crossing is its own x (the same double crossingX
        // gives), found once when the outline was loaded.
        let k = upright[i]!;
        if (k < 0) {
          k =
            shapes.movedRow[i] === r
              ? shapes.movedColumn[i]!
              : samplesBelow(
                  crossingX(coords[2 * i]!, coords[2 * i + 1]!, coords[2 * j]!, coords[2 * j + 1]!, y),
                  grid.xs,
                  grid.columns,
                );
          if (until > r + 1) until = shapes.finiteEdge[i] ? steadyEdgeUntil(shapes, i, j, r, k, until, grid) : r + 1;
        }
        // Insertion keeps the few crossings sorted.
        let p = m;
        while (p > 0 && fresh[p - 1]! > k) {
          fresh[p] = fresh[p - 1]!;
          p--;
        }
        fresh[p] = k;
        m++;
      }
    }
  }
  shapes.knownUntil[o] = until;
  const known = shapes.known;
  let moved = m !== shapes.knownCount[o];
  for (let i = 0; i < m; i++) {
    if (known[from + i] !== fresh[i]) {
      moved = true;
      known[from + i] = fresh[i]!;
    }
  }
  shapes.knownCount[o] = m;
  return moved;
}

/** The column at which the edge from vertex i to vertex j crosses row r. */
function edgeColumn(shapes: Outlines, i: number, j: number, r: number, grid: Grid): number {
  const coords = shapes.coords;
  return samplesBelow(
    crossingX(coords[2 * i]!, coords[2 * i + 1]!, coords[2 * j]!, coords[2 * j + 1]!, grid.ys[r]!),
    grid.xs,
    grid.columns,
  );
}

/**
 * The first row after r, and before `until`, at which the slanted edge from
 * vertex i to vertex j (crossing every row up to `until` at `column` on row
 * r) crosses at another column; `until` when there is none. The column only
 * moves one way, so a row that agrees with row r vouches for every row
 * between them. The row found is kept with its column, which is measured
 * there next.
 */
function steadyEdgeUntil(
  shapes: Outlines,
  i: number,
  j: number,
  r: number,
  column: number,
  until: number,
  grid: Grid,
): number {
  // Rows up to `alike` agree with row r; `differs` is the first row known not to (or `until`).
  let alike = r;
  let differs = until;
  let step = 1;
  while (alike + step < differs) {
    const probe = alike + step;
    const moved = edgeColumn(shapes, i, j, probe, grid);
    if (moved !== column) {
      differs = probe;
      shapes.movedRow[i] = probe;
      shapes.movedColumn[i] = moved;
      break;
    }
    alike = probe;
    step *= 2;
  }
  while (differs - alike > 1) {
    const middle = (alike + differs) >> 1;
    const moved = edgeColumn(shapes, i, j, middle, grid);
    if (moved === column) {
      alike = middle;
    } else {
      differs = middle;
      shapes.movedRow[i] = middle;
      shapes.movedColumn[i] = moved;
    }
  }
  return differs;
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
 * Adds the column spans of outline o, from its sorted crossings, to the set;
 * a column is inside when an odd number of crossings lie right of it. Leaves
 * in `result` the spans' length and how many of their columns the set did
 * not hold yet.
 */
function addSpans(shapes: Outlines, o: number, set: SpanSet, result: Int32Array): void {
  const known = shapes.known;
  const at = shapes.first[o]!;
  const m = shapes.knownCount[o]!;
  let length = 0;
  let fresh = 0;
  let from = 0;
  for (let i = 0; i < m; i++) {
    const to = known[at + i]!;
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
let perPanel = new Int32Array(64);

export const samplePage: SamplingPass = (polygons, ranks, voids, paper) => {
  const grid = gridFor(paper);
  const panelCount = polygons.length;
  const shapes = outlines;
  shapes.load(polygons, voids, grid);
  const outlineCount = shapes.count;
  // A row has fewer spans than crossings.
  const spanRoom = shapes.first[outlineCount]!;
  if (3 * panelCount > perPanel.length) perPanel = new Int32Array(6 * panelCount);
  // Three rows of one entry per panel: the stack order, and the row's counts
  // of inside and top samples.
  const topDown = perPanel.subarray(0, panelCount);
  const rowInside = perPanel.subarray(panelCount, 2 * panelCount);
  const rowTop = perPanel.subarray(2 * panelCount, 3 * panelCount);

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
  claimed.clear(spanRoom);
  voided.clear(spanRoom);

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

  // The first row is always counted.
  let prevPlateRow = -1;
  let r = 0;
  while (r < samplingRows) {
    const y = grid.ys[r]!;
    const plateRow = grid.plateRow[r]!;
    let moved = plateRow !== prevPlateRow;
    prevPlateRow = plateRow;
    for (let o = 0; o < outlineCount; o++) {
      if (r >= shapes.knownUntil[o]! && measureCrossings(shapes, o, r, y, grid)) moved = true;
    }

    if (moved) {
      addRows(repeats, rowInside, inside);
      addRows(repeats, rowTop, top);
      live += repeats * rowLive;
      covered += repeats * rowCovered;
      repeats = 0;
      claimed.clear(spanRoom);
      for (let t = 0; t < panelCount; t++) {
        const q = topDown[t]!;
        addSpans(shapes, q, claimed, counted);
        rowInside[q] = counted[0]!;
        rowTop[q] = counted[1]!;
      }
      rowLive = 0;
      rowCovered = 0;
      if (plateRow) {
        voided.clear(spanRoom);
        for (let o = panelCount; o < outlineCount; o++) addSpans(shapes, o, voided, counted);
        const { plateFrom, plateTo } = grid;
        rowLive = plateTo - plateFrom - voided.countWithin(plateFrom, plateTo);
        rowCovered = claimed.countWithin(plateFrom, plateTo) - claimed.sharedWithin(voided, plateFrom, plateTo);
      }
    }

    // The following rows repeat this one until some outline or the plate may change.
    let next = r + 1;
    let until = grid.plateUntil[r]!;
    for (let o = 0; o < outlineCount && until > next; o++) {
      const steady = shapes.knownUntil[o]!;
      if (steady < until) until = steady;
    }
    if (until > next) next = until;
    repeats += next - r;
    r = next;
  }
  addRows(repeats, rowInside, inside);
  addRows(repeats, rowTop, top);
  live += repeats * rowLive;
  covered += repeats * rowCovered;
  return { inside, top, live, covered };
};
