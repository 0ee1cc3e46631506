// Text forms of the shapes a page draws: the clip polygon of a panel, the SVG
// geometry of a frame and the outline of a fitted balloon.

import {
  balloonStyles,
  fitBalloon,
  outlinePath,
  outlineRings,
  tailVectors,
  thoughtBubbles,
  type BalloonBox,
  type BalloonStyle,
  type ThoughtBubble,
  type Vec,
} from "../balloons";
import type { Point } from "../nemu";
import { frameViewBoxWidth, type FramePlan } from "./plan";

/** CSS clip path through points given as box fractions: "polygon(0.000% 0.000%, …)". */
export function clipPathText(points: readonly Point[]): string {
  const parts = points.map(([x, y]) => `${(x * 100).toFixed(3)}% ${(y * 100).toFixed(3)}%`);
  return `polygon(${parts.join(", ")})`;
}

export interface FrameGeometry {
  readonly viewBox: string;
  readonly points: string;
}

/** The frame's view box (its own bounding box in view-box units) and polygon points. */
export function frameGeometry(frame: FramePlan, viewBoxHeight: number): FrameGeometry {
  const sx = frameViewBoxWidth;
  const sy = viewBoxHeight;
  const { x, y, w, h } = frame.box;
  return {
    viewBox: `${x * sx} ${y * sy} ${w * sx} ${h * sy}`,
    points: frame.points.map(([px, py]) => `${px * sx},${py * sy}`).join(" "),
  };
}

/** The outline style of a balloon type; "mono", "none" and unknown types have none. */
export function balloonStyleOf(type: string | undefined): BalloonStyle | null {
  const name = type ?? "normal";
  return Object.hasOwn(balloonStyles, name) ? (balloonStyles[name as keyof typeof balloonStyles] ?? null) : null;
}

/** The direction of a tail; none for no tail or a direction the table does not know. */
export function tailVectorOf(tail: string | null | undefined): Vec | null {
  if (tail === null || tail === undefined || !Object.hasOwn(tailVectors, tail)) return null;
  return tailVectors[tail as keyof typeof tailVectors];
}

/** The box fitted around a text box measured in layout pixels; null without style or size. */
export function balloonBoxFor(style: BalloonStyle | null, width: number, height: number): BalloonBox | null {
  if (style === null || !(width > 0) || !(height > 0)) return null;
  return fitBalloon(width, height, style);
}

/** Outline stroke width in px for a page `pw` wide, with two decimals. */
export function outlineStroke(pw: number): string {
  return (pw * 0.00302).toFixed(2);
}

export interface BalloonDrawing {
  readonly paths: readonly string[];
  readonly bubbles: readonly ThoughtBubble[];
}

/** The outline rings and thought bubbles of a fitted balloon. */
export function balloonDrawing(
  type: string | undefined,
  style: BalloonStyle,
  box: BalloonBox,
  seed: number,
  tail: Vec | null,
): BalloonDrawing {
  const paths: string[] = [];
  for (let ring = 0; ring < outlineRings(style); ring++) {
    paths.push(outlinePath(box.w, box.h, style, seed, tail, ring));
  }
  const bubbles = (type ?? "normal") === "thought" && tail !== null ? thoughtBubbles(box.w, box.h, tail) : [];
  return { paths, bubbles };
}
