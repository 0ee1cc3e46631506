// Measuring tools of the checker: page fractions to millimetres, polygon
// helpers, edge tilts and edge lines. Pure functions of their arguments.

import type { Point } from "../nemu";
import { extentOf, type Extent, type Paper } from "../paper";
import {
  degenerateMm,
  junctionHalfHeightMm,
  junctionHalfWidthMm,
  junctionWindowScale,
  parallelMinDot,
  sharedLineMaxOffsetMm,
  sharedLineMinOverlapMm,
  slantMinTilt,
} from "./thresholds";

export type { Point } from "../nemu";
export type Polygon = readonly Point[];
export type Edge = readonly [Point, Point];
/** What the checker reads of a paper. */
export type PaperGeometry = Pick<Paper, "trimMm" | "insetX" | "insetY">;

/**
 * The x at which the edge from (xi, yi) to (xj, yj) crosses the line at y.
 * The point test and the sampling pass both go through here so that they
 * agree to the last bit.
 */
export function crossingX(xi: number, yi: number, xj: number, yj: number, y: number): number {
  return ((xj - xi) * (y - yi)) / (yj - yi) + xi;
}

/** Even–odd rule; a point on an edge is decided by the strict and non-strict comparisons below. */
export function pointInPolygon(point: Point, polygon: Polygon): boolean {
  const x = point[0];
  const y = point[1];
  const n = polygon.length;
  let inside = false;
  for (let i = 0; i < n; i++) {
    const a = polygon[i]!;
    const b = polygon[i + 1 === n ? 0 : i + 1]!;
    const yi = a[1];
    const yj = b[1];
    if (yi > y !== yj > y && x < crossingX(a[0], yi, b[0], yj, y)) inside = !inside;
  }
  return inside;
}

/** Width of the polygon's bounding box clipped to the trim, as a page fraction. */
export function clippedWidthShare(polygon: Polygon): number {
  return clippedWidthShareOf(extentOf(polygon));
}

export function clippedWidthShareOf(e: Extent): number {
  return Math.min(e.maxX, 1) - Math.max(e.minX, 0);
}

/** [width, height] in mm of the bounding box clipped to the trim (the polygon itself is not clipped). */
export function clippedSizeMm(polygon: Polygon, paper: PaperGeometry): [number, number] {
  return clippedSizeMmOf(extentOf(polygon), paper);
}

export function clippedSizeMmOf(e: Extent, paper: PaperGeometry): [number, number] {
  const W = paper.trimMm[0];
  const H = paper.trimMm[1];
  return [
    Math.max(0, (Math.min(e.maxX, 1) - Math.max(e.minX, 0)) * W),
    Math.max(0, (Math.min(e.maxY, 1) - Math.max(e.minY, 0)) * H),
  ];
}

function tiltOfDelta(dx: number, dy: number): number {
  const s = (Math.atan2(Math.abs(dy), Math.abs(dx)) * 180) / Math.PI;
  return Math.min(s, Math.abs(90 - s));
}

function isDegenerate(dx: number, dy: number): boolean {
  return Math.abs(dx) < degenerateMm && Math.abs(dy) < degenerateMm;
}

/** Deviation of an edge from the nearer axis in mm space, 0 to 45 degrees. */
export function edgeTilt(start: Point, end: Point, paper: PaperGeometry): number {
  const dx = (end[0] - start[0]) * paper.trimMm[0];
  const dy = (end[1] - start[1]) * paper.trimMm[1];
  if (isDegenerate(dx, dy)) return 0;
  return tiltOfDelta(dx, dy);
}

/** Tilt of every non-degenerate edge, in edge order. */
export function edgeTilts(polygon: Polygon, paper: PaperGeometry): number[] {
  const W = paper.trimMm[0];
  const H = paper.trimMm[1];
  const n = polygon.length;
  const tilts: number[] = [];
  for (let i = 0; i < n; i++) {
    const a = polygon[i]!;
    const b = polygon[(i + 1) % n]!;
    const dx = (b[0] - a[0]) * W;
    const dy = (b[1] - a[1]) * H;
    if (!isDegenerate(dx, dy)) tilts.push(tiltOfDelta(dx, dy));
  }
  return tilts;
}

export function polygonEdges(polygon: Polygon): Edge[] {
  const n = polygon.length;
  const edges: Edge[] = [];
  for (let i = 0; i < n; i++) edges.push([polygon[i]!, polygon[(i + 1) % n]!]);
  return edges;
}

/** [nx, ny, c]: unit normal and offset of the edge's line in mm; a degenerate edge has normal (0, 0). */
export function edgeLine(edge: Edge, paper: PaperGeometry): [number, number, number] {
  return lineThrough(edge[0], edge[1], paper);
}

/** `edgeLine` of the edge from `start` to `end`. */
export function lineThrough(start: Point, end: Point, paper: PaperGeometry): [number, number, number] {
  const W = paper.trimMm[0];
  const H = paper.trimMm[1];
  const x1 = start[0] * W;
  const y1 = start[1] * H;
  const x2 = end[0] * W;
  const y2 = end[1] * H;
  const l = y2 - y1;
  const u = x1 - x2;
  const d = Math.hypot(l, u) || 1;
  return [l / d, u / d, (l * x1 + u * y1) / d];
}

/** Whether some other edge lies on the same line as this one for more than the shared length. */
export function sharesSlant(edge: Edge, others: readonly Edge[], paper: PaperGeometry): boolean {
  const line = edgeLine(edge, paper);
  return others.some((other) => sharesLineWith(edge, line, other, edgeLine(other, paper), paper));
}

/** Whether `other` lies on the line of `edge` for more than the shared length; lines from `edgeLine`. */
export function sharesLineWith(
  edge: Edge,
  line: readonly [number, number, number],
  other: Edge,
  otherLine: readonly [number, number, number],
  paper: PaperGeometry,
): boolean {
  return linesShared(edge[0], edge[1], line, other[0], other[1], otherLine, paper);
}

/** `sharesLineWith` of the edges from p0 to p1 and from q0 to q1, without building the edges. */
export function linesShared(
  p0: Point,
  p1: Point,
  line: readonly [number, number, number],
  q0: Point,
  q1: Point,
  otherLine: readonly [number, number, number],
  paper: PaperGeometry,
): boolean {
  const W = paper.trimMm[0];
  const H = paper.trimMm[1];
  const a = line[0];
  const b = line[1];
  const c = line[2];
  const a2 = otherLine[0];
  const b2 = otherLine[1];
  const c2 = otherLine[2];
  const k = a * a2 + b * b2;
  if (Math.abs(k) < parallelMinDot) return false;
  if (Math.abs(c - (k > 0 ? c2 : -c2)) > sharedLineMaxOffsetMm) return false;
  // Positions along the edge's direction (−b, a), in mm.
  const s0 = p0[0] * W * -b + p0[1] * H * a;
  const s1 = p1[0] * W * -b + p1[1] * H * a;
  const t0 = q0[0] * W * -b + q0[1] * H * a;
  const t1 = q1[0] * W * -b + q1[1] * H * a;
  const overlap = Math.min(Math.max(s0, s1), Math.max(t0, t1)) - Math.max(Math.min(s0, s1), Math.min(t0, t1));
  return overlap > sharedLineMinOverlapMm;
}

/** Area in page-fraction units (1 = the whole trim), not clipped. */
export function polygonArea(polygon: Polygon): number {
  const n = polygon.length;
  let sum = 0;
  for (let i = 0; i < n; i++) {
    const a = polygon[i]!;
    const b = polygon[(i + 1) % n]!;
    sum += a[0] * b[1] - b[0] * a[1];
  }
  return Math.abs(sum) / 2;
}

/** Mean of the vertices (not the area centroid). */
export function vertexMean(polygon: Polygon): [number, number] {
  let sx = 0;
  let sy = 0;
  for (let i = 0; i < polygon.length; i++) {
    sx += polygon[i]![0];
    sy += polygon[i]![1];
  }
  return [sx / polygon.length, sy / polygon.length];
}

/** Clipped width over clipped height in mm; 0 when the height is 0. */
export function aspectMm(polygon: Polygon, paper: PaperGeometry): number {
  const size = clippedSizeMm(polygon, paper);
  return size[1] === 0 ? 0 : size[0] / size[1];
}

export function isUprightQuad(polygon: Polygon, paper: PaperGeometry): boolean {
  return polygon.length === 4 && edgeTilts(polygon, paper).every((t) => t < slantMinTilt);
}

/** True when some vertex lies outside the trim. */
export function bleeds(polygon: Polygon): boolean {
  return bleedsOf(extentOf(polygon));
}

/** The same from the polygon's extremes: the extreme vertex is the one outside. */
export function bleedsOf(e: Extent): boolean {
  return e.minX < 0 || e.maxX > 1 || e.minY < 0 || e.maxY > 1;
}

/** Rounds to 2 decimals, an exact half of the scaled double going to the even neighbour. */
export function roundHalfEven2(value: number): number {
  const t = value * 100;
  const n = Math.floor(t);
  const r = t - n;
  if (r > 0.5) return (n + 1) / 100;
  if (r < 0.5) return n / 100;
  return n % 2 === 0 ? n / 100 : (n + 1) / 100;
}

/** Half-sizes, in page fractions, of the box in which corners count as meeting. */
export function junctionWindow(paper: PaperGeometry): { x: number; y: number } {
  const [W, H] = paper.trimMm;
  return {
    x: (junctionHalfWidthMm / W) * junctionWindowScale,
    y: (junctionHalfHeightMm / H) * junctionWindowScale,
  };
}
