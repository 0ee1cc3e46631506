// Hand-drawn-looking balloon outlines. Every shape is a pure function of the
// balloon's box, style and seed, so a balloon looks the same on every render
// and only changes when its text, type or anchor changes.

import type { BalloonType, TailDirection } from "./nemu";

export type OutlineKind = "blob" | "arc" | "poly";

export interface BalloonStyle {
  readonly kind: OutlineKind;
  readonly n?: number;
  readonly jit?: number;
  readonly amp?: number;
  readonly pitch?: number;
  readonly inner?: number;
  readonly reach?: number;
  readonly span?: number;
  readonly double?: boolean;
}

export type Vec = readonly [number, number];

/** Outline box and the padding that centres the measured text inside it. */
export interface BalloonBox {
  readonly w: number;
  readonly h: number;
  readonly padX: number;
  readonly padY: number;
}

export interface ThoughtBubble {
  readonly size: number;
  readonly cxPercent: number;
  readonly cyPercent: number;
}

export interface TailPlacement {
  readonly pts: readonly Vec[];
  readonly span: number;
  readonly tip: Vec;
}

/** Narration boxes ("mono") and outline-less balloons ("none") have no entry. */
export const balloonStyles: Readonly<Partial<Record<BalloonType, BalloonStyle>>> = Object.freeze({
  normal: { kind: "blob", n: 14, jit: 1, reach: 0.3, span: 3 },
  thought: { kind: "blob", n: 16, jit: 0.9 },
  cloud: { kind: "arc", amp: 0.085, pitch: 2.6, reach: 0.26, span: 2 },
  cloud2: { kind: "arc", amp: 0.085, pitch: 2.6, reach: 0.26, span: 2, double: true },
  shout: { kind: "poly", amp: 0.095, pitch: 2.6, inner: 0.52, reach: 0.34, span: 3 },
  spiky: { kind: "poly", amp: 0.105, pitch: 1.7, inner: 0.6, reach: 0.38, span: 3 },
} satisfies Partial<Record<BalloonType, BalloonStyle>>);

/** Diagonals are deliberately not normalised. */
export const tailVectors: Readonly<Record<TailDirection, Vec>> = Object.freeze({
  bottom: [0, 1],
  top: [0, -1],
  left: [-1, 0],
  right: [1, 0],
  "bottom-left": [-0.7, 0.7],
  "bottom-right": [0.7, 0.7],
  "top-left": [-0.7, -0.7],
  "top-right": [0.7, -0.7],
} satisfies Record<TailDirection, Vec>);

const ASPECT_LIMIT = 2.4;

export function fitBalloon(tw: number, th: number, style: BalloonStyle): BalloonBox | null {
  if (tw === 0 || th === 0) return null;
  let rx = (tw / 2) * Math.SQRT2 * 1.12;
  let ry = (th / 2) * Math.SQRT2 * 1.12;
  if (ry / rx > ASPECT_LIMIT) rx = ry / ASPECT_LIMIT;
  else if (rx / ry > ASPECT_LIMIT) ry = rx / ASPECT_LIMIT;
  let w = 2 * rx;
  let h = 2 * ry;
  const amp = style.amp ?? 0;
  const share = style.kind === "poly" ? 1 : 0.93;
  // A fixed number of passes: the margin depends on the box it enlarges.
  for (let pass = 0; pass < 4; pass++) {
    const m = Math.min(w, h);
    let margin: number;
    if (style.kind === "blob") margin = 2;
    else if (style.kind === "arc") margin = m * amp + (style.double ? m * 0.075 : 0);
    else margin = m * amp * (1 + (style.inner ?? 0) * 1.3);
    w = 2 * (rx / share + margin);
    h = 2 * (ry / share + margin);
  }
  return { w, h, padX: (w - tw) / 2, padY: (h - th) / 2 };
}

export function thoughtBubbles(w: number, h: number, v: Vec): ThoughtBubble[] {
  const r = Math.sqrt(w * h);
  let d = Math.hypot((v[0] * w) / 2, (v[1] * h) / 2) * 0.9;
  const bubbles: ThoughtBubble[] = [];
  for (const f of [0.3, 0.19, 0.115]) {
    const size = f * r;
    d += size * 0.46;
    bubbles.push({
      size,
      cxPercent: 50 + ((v[0] * d) / w) * 100,
      cyPercent: 50 + ((v[1] * d) / h) * 100,
    });
    d += size * 0.56;
  }
  return bubbles;
}

const SEED_MODULUS = 99991;

export function seedHash(text: string): number {
  let h = 7;
  for (let i = 0; i < text.length; i++) {
    h = (31 * h + text.charCodeAt(i)) % SEED_MODULUS;
  }
  return h;
}

export function balloonSeed(text: string, type: string, at: Vec): number {
  // String() gives the shortest text that reads back as the same number.
  return seedHash(`${text}${type}${String(at[0])},${String(at[1])}`);
}

export function noise(seed: number, i: number): number {
  const x = Math.sin((seed + 37.17 * i) * 12.9898) * 43758.5453;
  return 2 * (x - Math.floor(x)) - 1;
}

/** One decimal, from the exact binary value, ties away from zero. */
function oneDecimal(x: number): string {
  return x.toFixed(1);
}

export function pointText(p: Vec): string {
  return `${oneDecimal(p[0])} ${oneDecimal(p[1])}`;
}

export function ringPoints(
  w: number,
  h: number,
  rx: number,
  ry: number,
  count: number,
  seed: number,
  jitter: number,
): Vec[] {
  const pts: Vec[] = [];
  for (let k = 0; k < count; k++) {
    const a = (2 * Math.PI * k) / count + noise(seed, k) * (Math.PI / count) * 0.34 * jitter;
    const q = 1 + noise(seed, k + 977) * 0.065 * jitter;
    pts.push([w / 2 + Math.cos(a) * rx * q, h / 2 + Math.sin(a) * ry * q]);
  }
  return pts;
}

export function segmentCount(a: number, b: number, depth: number, pitch: number): number {
  const perimeter = Math.PI * (3 * (a + b) - Math.sqrt((3 * a + b) * (a + 3 * b)));
  return Math.max(6, Math.round(perimeter / (depth * pitch)));
}

function at(pts: readonly Vec[], i: number): Vec {
  const p = pts[i];
  if (p === undefined) throw new RangeError(`no ring point ${i}`);
  return p;
}

export function attachTail(
  pts: readonly Vec[],
  w: number,
  h: number,
  v: Vec,
  reach: number,
  seed: number,
  span: number | undefined,
): TailPlacement {
  const n = pts.length;
  const u = Math.max(1, Math.min(span ?? 2, n - 3));
  const cx = w / 2;
  const cy = h / 2;
  let best = 0;
  let bestScore = -Infinity;
  for (let t = 0; t < n; t++) {
    const a = at(pts, t);
    const b = at(pts, (t + u) % n);
    const mx = (a[0] + b[0]) / 2 - cx;
    const my = (a[1] + b[1]) / 2 - cy;
    const len = Math.hypot(mx, my) || 1;
    const score = (mx * v[0] + my * v[1]) / len;
    if (score > bestScore) {
      bestScore = score;
      best = t;
    }
  }
  const p = at(pts, best);
  const q = at(pts, (best + u) % n);
  const length = Math.min(w, h) * reach;
  const gx = v[0] + noise(seed, 7) * 0.22;
  const gy = v[1] + noise(seed, 8) * 0.22;
  const glen = Math.hypot(gx, gy) || 1;
  return {
    pts: [...pts.slice(best), ...pts.slice(0, best)],
    span: u,
    tip: [(p[0] + q[0]) / 2 + (gx / glen) * length, (p[1] + q[1]) / 2 + (gy / glen) * length],
  };
}

/**
 * A closed outline through the ring's points (or the tail's, which start at
 * the tail's gap): the first point, with a tail the two lines through its
 * tip, then one segment to each following point, written by `segment`.
 */
function closedPath(
  ring: readonly Vec[],
  tail: TailPlacement | null,
  segment: (a: Vec, b: Vec, i: number) => string,
): string {
  const pts = tail?.pts ?? ring;
  const n = pts.length;
  let text = `M ${pointText(at(pts, 0))}`;
  let start = 0;
  if (tail !== null) {
    text += ` L ${pointText(tail.tip)} L ${pointText(at(pts, tail.span))}`;
    start = tail.span;
  }
  for (let i = start; i < n; i++) text += segment(at(pts, i), at(pts, (i + 1) % n), i);
  return `${text} Z`;
}

export function smoothPath(ring: readonly Vec[], tail: TailPlacement | null): string {
  const pts = tail?.pts ?? ring;
  const n = pts.length;
  return closedPath(ring, tail, (a, b, i) => {
    const before = at(pts, (i - 1 + n) % n);
    const after = at(pts, (i + 2) % n);
    const c1: Vec = [a[0] + (b[0] - before[0]) / 6, a[1] + (b[1] - before[1]) / 6];
    const c2: Vec = [b[0] - (after[0] - a[0]) / 6, b[1] - (after[1] - a[1]) / 6];
    return ` C ${pointText(c1)} ${pointText(c2)} ${pointText(b)}`;
  });
}

export function polygonPath(ring: readonly Vec[], tail: TailPlacement | null): string {
  return closedPath(ring, tail, (_, b) => ` L ${pointText(b)}`);
}

export function blobPath(w: number, h: number, style: BalloonStyle, seed: number, v: Vec | null): string {
  const rx = w / 2 - 1.5;
  const ry = h / 2 - 1.5;
  if (rx <= 1 || ry <= 1) return "";
  const pts = ringPoints(w, h, rx, ry, style.n ?? 0, seed, style.jit ?? 0);
  const tail = v !== null && style.reach !== undefined ? attachTail(pts, w, h, v, style.reach, seed, style.span) : null;
  return smoothPath(pts, tail);
}

export function cloudPath(
  w: number,
  h: number,
  style: BalloonStyle,
  inset: number,
  seed: number,
  v: Vec | null,
): string {
  const depth = Math.min(w, h) * (style.amp ?? 0);
  const rx = w / 2 - depth - inset;
  const ry = h / 2 - depth - inset;
  if (rx <= 1 || ry <= 1) return "";
  const n = segmentCount(rx, ry, depth, style.pitch ?? 1);
  const ring = ringPoints(w, h, rx, ry, n, seed, 0.8);
  const tail = v !== null ? attachTail(ring, w, h, v, style.reach ?? 0, seed, style.span) : null;
  return closedPath(ring, tail, (a, b, i) => {
    const radius = oneDecimal(Math.hypot(b[0] - a[0], b[1] - a[1]) * (0.62 + noise(seed, i + 41) * 0.14));
    return ` A ${radius} ${radius} 0 0 1 ${pointText(b)}`;
  });
}

export function spikyPath(w: number, h: number, style: BalloonStyle, seed: number, v: Vec | null): string {
  const depth = Math.min(w, h) * (style.amp ?? 0);
  const inner = style.inner ?? 0;
  const rx = w / 2 - depth;
  const ry = h / 2 - depth;
  const c = segmentCount(rx, ry, depth, style.pitch ?? 1);
  const pts: Vec[] = [];
  for (let k = 0; k < 2 * c; k++) {
    const angle = (2 * Math.PI * k) / (2 * c) + noise(seed, k) * (Math.PI / (2 * c)) * 0.55;
    const d = (k % 2 === 0 ? depth : -depth * inner) * (1 + noise(seed, k + 311) * 0.3);
    pts.push([w / 2 + Math.cos(angle) * (rx + d), h / 2 + Math.sin(angle) * (ry + d)]);
  }
  const tail = v !== null ? attachTail(pts, w, h, v, style.reach ?? 0, seed, style.span) : null;
  return polygonPath(pts, tail);
}

export function outlinePath(w: number, h: number, style: BalloonStyle, seed: number, v: Vec | null, ring = 0): string {
  switch (style.kind) {
    case "arc":
      // The inner ring of a double cloud carries no tail.
      return cloudPath(w, h, style, ring * Math.min(w, h) * 0.075, seed + 13 * ring, ring === 0 ? v : null);
    case "blob":
      return blobPath(w, h, style, seed, v);
    case "poly":
      return spikyPath(w, h, style, seed, v);
  }
}

export function outlineRings(style: BalloonStyle): 1 | 2 {
  return style.kind === "arc" && style.double === true ? 2 : 1;
}
