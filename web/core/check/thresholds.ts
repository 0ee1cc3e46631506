// Every number the page checks, the work checks, the gauges and the issue
// messages judge by lives here, once. Changing a rule means changing one line.

import type { Shot } from "../nemu";

// --- Shared by checks, gauges and messages -------------------------------

/** Largest panel over the median panel below this reads as a flat page. */
export const minAreaRatio = 1.1;
/** Median page ratio of a whole work below this reads as flat throughout. */
export const minWorkAreaRatio = 1.45;
/** Plate coverage below this leaves the page half empty. */
export const minCoverage = 0.82;
/** Plate coverage above this leaves no gutter. */
export const maxCoverage = 0.99;

/** A usual page has this many panels at least… */
export const panelsMin = 5;
/** …and at most this many. */
export const panelsMax = 8;
/** More full-width panels than this in a row stack into bands. */
export const maxFullWidthRun = 2;
/** More deformed (slanted) panels than this on one page. */
export const maxDeformPerPage = 3;

// --- Geometry --------------------------------------------------------------

/** Edge ends closer than this (in mm, both ways) make a degenerate edge. */
export const degenerateMm = 1e-9;
/** An edge tilted at least this many degrees is a slant (a deformed edge). */
export const slantMinTilt = 5;
/** Two edge normals whose dot product is below this are not parallel (about 5.73°). */
export const parallelMinDot = 0.995;
/** Two parallel edge lines further apart than this (mm) are different lines. */
export const sharedLineMaxOffsetMm = 3.5;
/** Two edges on one line must overlap by more than this (mm) to share it. */
export const sharedLineMinOverlapMm = 8;
/** Share of the shorter height two ranges must overlap by to sit in one tier. */
export const tierOverlapShare = 0.4;
/** Tolerance on layer rectangles (whole-panel test, out-of-panel test). */
export const layerTolerance = 1e-6;

/** Panels of a run are each at most this share of the page's area. */
export const runMaxArea = 0.08;
/** Aspects of two run neighbours may differ by this share of the larger. */
export const runAspectTolerance = 0.1;
/** Each run member is at most this share of the one before it. */
export const runShrinkShare = 0.75;

/** Corners within this half-width (mm) across and… */
export const junctionHalfWidthMm = 3.1;
/** …this half-height (mm) down… */
export const junctionHalfHeightMm = 5.5;
/** …widened by this factor meet at one point. */
export const junctionWindowScale = 1.1;

/** Rows of the sampling grid; the columns follow the trim's aspect. */
export const samplingRows = 260;

// --- Page checks -----------------------------------------------------------

/** A panel at least this wide (page fraction, clipped) is full-width. */
export const fullWidthShare = 0.9;
/** Bounding boxes must overlap by more than this (both ways) to stack. */
export const stackMinOverlap = 0.02;
/** A panel showing less than this share of itself is covered. */
export const minVisibleShare = 0.9;
/** Visible share below this: the panel is as good as gone. */
export const goneBelowShare = 0.5;
/** Visible share below this: the panel is mostly gone. */
export const mostlyGoneBelowShare = 0.75;
/** More covered panels than this on one page. */
export const maxCoveredPanels = 2;
/** Least clipped panel height in mm. */
export const minPanelHeightMm = 20;
/** Least clipped height in mm of a panel with a balloon in it. */
export const minBalloonPanelHeightMm = 42;
/** An edge tilted from this to… */
export const tiltedEdgeMin = 12;
/** …this many degrees (inclusive) counts in the tilted metric. */
export const tiltedEdgeMax = 40;
/** Junctions this close to a trim edge (page fraction) are not looked at. */
export const junctionEdgeMargin = 0.02;
/** More panels than this meeting at one point crowd a junction. */
export const maxJunctionCorners = 3;
/** Vertical cuts of two tiers closer than this (page fraction) line up. */
export const alignedCutDistance = 0.03;
/** The next panel reads backwards when it lies this far against the reading direction… */
export const readingBackAcross = 0.08;
/** …and this far higher. */
export const readingBackUp = 0.04;

// --- Work checks -----------------------------------------------------------

/** Template and tier-shape findings need at least this many pages. */
export const workMinPages = 3;
/** The work's median size ratio needs at least this many non-zero page ratios. */
export const workMedianMinPages = 3;

/** Least clipped panel width in mm each shot needs; shots not listed have none. */
export type ShotWidthTable = Readonly<Partial<Record<Shot, number>>>;

export const shotMinWidthMm: ShotWidthTable = Object.freeze({
  "extreme-long": 34.3,
  long: 34.3,
  "full-body": 34.3,
  medium: 33.9,
  bust: 34.1,
  "eyes-close-up": 38.5,
  "face-close-up": 38.5,
  "hands-close-up": 22,
  "feet-close-up": 22,
  "chest-close-up": 22,
});
