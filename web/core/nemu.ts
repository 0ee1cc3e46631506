// The work document: one storyboard ("nemu") of a work, held only in memory.
// Every record is read-only; edits build new values that share the unchanged parts.
//
// Positions on a page are fractions of the trimmed page (x from the left edge,
// y from the top edge, a bleeding edge at -0.06 or 1.06). Letter anchors and
// layer rectangles are fractions of their panel's bounding box.

/** An [x, y] pair of fractions. */
export type Point = readonly [number, number];

/** [x, y, w, h] as fractions of a panel's bounding box. */
export type Rect = readonly [number, number, number, number];

export const pageSizes = ["B5", "A5", "B6", "shinsho", "B4"] as const;
export type PageSize = (typeof pageSizes)[number];

export const writingModes = ["vertical", "horizontal"] as const;
export type WritingMode = (typeof writingModes)[number];

/** "rtl" is right-bound (pages and panels read right to left); "ltr" left-bound. */
export const directions = ["rtl", "ltr"] as const;
export type Direction = (typeof directions)[number];

export const shots = [
  "extreme-long",
  "long",
  "medium",
  "bust",
  "face-close-up",
  "chest-close-up",
  "hands-close-up",
  "feet-close-up",
  "full-body",
  "eyes-close-up",
  "distant-view",
  "whole-view",
] as const;
export type Shot = (typeof shots)[number];

export const angles = ["eye-level", "low-angle", "high-angle", "looking-up"] as const;
export type Angle = (typeof angles)[number];

export const reservePositions = [
  "top-left",
  "top",
  "top-right",
  "left",
  "center",
  "right",
  "bottom-left",
  "bottom",
  "bottom-right",
] as const;
export type ReservePosition = (typeof reservePositions)[number];

export const figurePositions = ["left", "center", "right"] as const;
export type FigurePosition = (typeof figurePositions)[number];

/** Also the order of the lettering editor's choices. */
export const balloonTypes = ["normal", "thought", "mono", "shout", "spiky", "cloud", "cloud2", "none"] as const;
export type BalloonType = (typeof balloonTypes)[number];

/** Also the order of the lettering editor's choices. */
export const tailDirections = [
  "top",
  "bottom",
  "left",
  "right",
  "top-left",
  "top-right",
  "bottom-left",
  "bottom-right",
] as const;
export type TailDirection = (typeof tailDirections)[number];

export const frameKinds = ["none", "thin", "normal", "bold"] as const;
export type FrameKind = (typeof frameKinds)[number];

export const effects = [
  "low-evening-sun",
  "backlight",
  "focus-lines",
  "thin-focus-lines",
  "speed-lines",
  "dark-tone",
  "dust-cloud",
  "flashback",
] as const;
export type Effect = (typeof effects)[number];

export type EffectRenderKind = "none" | "radial" | "speed" | "wash" | "fade";

/** How each effect is drawn; only "fade" changes drawing (the panel is dimmed). */
export const effectRenderKinds: Readonly<Record<Effect, EffectRenderKind>> = Object.freeze({
  "low-evening-sun": "none",
  backlight: "radial",
  "focus-lines": "radial",
  "thin-focus-lines": "radial",
  "speed-lines": "speed",
  "dark-tone": "wash",
  "dust-cloud": "none",
  flashback: "fade",
});

export interface WorkMeta {
  readonly title: string;
  readonly pageSize: PageSize;
  readonly writingMode: WritingMode;
  readonly direction: Direction;
  /** Bleed added on all four sides of the trim for press, in mm. */
  readonly bleedMm: number;
  /** Art style sentence that opens every final-art prompt. */
  readonly style: string;
}

export interface Character {
  readonly id: string;
  readonly name: string;
  /** Appearance, quoted in the prompts of panels the character appears in. */
  readonly features: string;
}

export interface Camera {
  readonly shot: Shot;
  readonly angle: Angle;
}

export interface Figure {
  /** The `id` of a `Character`. */
  readonly ref: string;
  readonly pos: FigurePosition;
  /** "なし" means no particular expression. */
  readonly expr: string;
  readonly pose: string;
}

export interface Balloon {
  /** Newlines, and the two characters backslash-n, break lines. */
  readonly text: string;
  /** Anchor in fractions of the panel's bounding box. */
  readonly at: Point;
  readonly type: BalloonType;
  readonly tail: TailDirection | null;
  /** Size hint limiting the text box along the writing direction. */
  readonly w?: number;
}

export interface SoundEffect {
  readonly text: string;
  readonly at: Point;
  /** Letter size as a fraction of the panel height; absent or 0 means the default. */
  readonly size?: number;
  /** Rotation in degrees. */
  readonly rot?: number;
}

export interface Layer {
  readonly rect: Rect;
  readonly frame?: FrameKind;
  readonly camera?: Camera;
  readonly chars?: readonly Figure[];
  readonly bg?: string | null;
  readonly fx?: readonly Effect[];
  readonly reserve?: readonly ReservePosition[];
  readonly weight?: number | null;
}

export interface Panel {
  readonly id: string;
  /** Unique within the work, e.g. "p2-3"; joins the panel to its split-tree cell. */
  readonly label: string;
  readonly camera: Camera;
  /** Importance 1–5 shown beside the panel; layout does not read it. */
  readonly weight: number | null;
  /** Outline in page fractions. */
  readonly poly: readonly Point[];
  /** Absent, null and "" all mean no background. */
  readonly bg?: string | null;
  readonly fx?: readonly Effect[];
  readonly reserve?: readonly ReservePosition[];
  readonly chars?: readonly Figure[];
  readonly balloons?: readonly Balloon[];
  readonly sfx?: readonly SoundEffect[];
  readonly layers?: readonly Layer[];
  readonly frame?: FrameKind;
  /** An empty region of the layout: no frame, left out of the checks. */
  readonly isVoid?: boolean;
  /** Stacking key; higher paints on top. Default −(position in the page). */
  readonly z?: number | null;
}

export interface StoredPageMetrics {
  readonly panels: number;
  readonly tilted: number;
  readonly deform: number;
  readonly bleed: number;
  readonly fullrun: number;
  readonly ratio: number;
  readonly cov: number;
}

export interface NemuPage {
  /** Page number from 1, in list order. */
  readonly page: number;
  readonly note: string;
  readonly panels: readonly Panel[];
  readonly metrics: StoredPageMetrics;
}

export interface Nemu {
  readonly id: string;
  readonly meta: WorkMeta;
  readonly characters: readonly Character[];
  readonly pages: readonly NemuPage[];
}

export const wideShots: readonly Shot[] = Object.freeze([
  "extreme-long",
  "long",
  "distant-view",
  "whole-view",
] as Shot[]);

export const wideAngles: readonly Angle[] = Object.freeze(["high-angle"] as Angle[]);

/** The first panel, in page and panel order, with the given id. */
export function panelById(nemu: Nemu, id: string): Panel | null {
  for (const page of nemu.pages) {
    for (const panel of page.panels) {
      if (panel.id === id) return panel;
    }
  }
  return null;
}

/** Whether the camera shows a wide view (a wide shot or a bird's-eye angle). */
export function isWideCamera(camera: Camera): boolean {
  return wideShots.includes(camera.shot) || wideAngles.includes(camera.angle);
}
