import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Balloon, Direction, Panel, Point } from "../nemu";
import { paperFor, pageSizes } from "../paper";
import { b5, block, cleanPanels, page, panel, rect } from "./testing/fixtures";
import type { PageIssue, PageIssueCode, PageReport } from "./issues";
import { pageIssueCodes } from "./issues";
import { checkPage, checkPageWith, coveredSeverity, zeroMetrics } from "./page";
import { randomPage } from "./testing/randomPages";
import { referenceSamplePage } from "./testing/referenceSampling";

const [W, H] = b5.trimMm;
const deg = (d: number) => (d * Math.PI) / 180;

function issuesOf(report: PageReport, code: PageIssueCode): PageIssue[] {
  return report.issues.filter((i) => i.code === code);
}

function balloon(at: Point, text = "セリフ"): Balloon {
  return { text, at, type: "normal", tail: null };
}

/** Replace panel `index` of the clean page. */
function cleanWith(index: number, replacement: Panel): Panel[] {
  return cleanPanels().map((p, i) => (i === index ? replacement : p));
}

/** Tiers evenly split over the plate, with the given number of cells each. */
function gridPanels(cellsPerTier: number[]): Panel[] {
  const panels: Panel[] = [];
  const tierHeight = 0.87 / cellsPerTier.length;
  cellsPerTier.forEach((cells, t) => {
    const width = 0.82 / cells;
    for (let c = 0; c < cells; c++) {
      panels.push(
        panel(
          `g${t}-${c}`,
          rect(0.09 + c * width, 0.065 + t * tierHeight, 0.08 + (c + 1) * width, 0.055 + (t + 1) * tierHeight),
        ),
      );
    }
  });
  return panels;
}

/** Two cells per tier over the whole width; the plate's rows 17 … endRow − 1 are covered. */
function coveragePanels(endRow: number): Panel[] {
  const bounds = [0, 60, 120, endRow];
  const panels: Panel[] = [];
  for (let t = 0; t < 3; t++) {
    panels.push(panel(`c${t}-r`, block(92, bounds[t]!, 184, bounds[t + 1]!)));
    panels.push(panel(`c${t}-l`, block(0, bounds[t]!, 92, bounds[t + 1]!)));
  }
  return panels;
}

/** An L holding the samples of row r, columns c0 … c1 − 1, and the first sample of row r + 1. */
function oneRowAndOne(c0: number, r: number, c1: number): Point[] {
  const x = (c: number) => c / 184;
  const y = (row: number) => row / 260;
  return [
    [x(c1), y(r)],
    [x(c0), y(r)],
    [x(c0), y(r + 2)],
    [x(c0 + 1), y(r + 2)],
    [x(c0 + 1), y(r + 1)],
    [x(c1), y(r + 1)],
  ];
}

/** A panel whose left edge leans `degrees` off the vertical. */
function leaning(label: string, x0: number, y0: number, x1: number, y1: number, degrees: number): Panel {
  const shift = (Math.tan(deg(degrees)) * (y1 - y0) * H) / W;
  return panel(label, [
    [x1, y0],
    [x0, y0],
    [x0 + shift, y1],
    [x1, y1],
  ]);
}

/** A panel whose bottom edge dips `degrees` towards the right. */
function dipping(label: string, degrees: number): Panel {
  const drop = (Math.tan(deg(degrees)) * 0.8 * W) / H;
  return panel(label, [
    [0.9, 0.1],
    [0.1, 0.1],
    [0.1, 0.5],
    [0.9, 0.5 + drop],
  ]);
}

/** A B5 square of the given side in mm. */
function square(label: string, x: number, y: number, sideMm: number, extra: Partial<Panel> = {}): Panel {
  return panel(label, rect(x, y, x + sideMm / W, y + sideMm / H), extra);
}

/** A big panel, a run of three shrinking squares, and a last big panel. */
function runPage(framing: Partial<Record<number, Partial<Panel>>> = {}): Panel[] {
  return [
    panel("r-0", rect(0.09, 0.07, 0.91, 0.4), framing[0]),
    square("r-1", 0.6, 0.45, 40, framing[1]),
    square("r-2", 0.35, 0.45, 34, framing[2]),
    square("r-3", 0.1, 0.45, 29, framing[3]),
    panel("r-4", rect(0.09, 0.65, 0.91, 0.93), framing[4]),
  ];
}

type Row = [
  name: string,
  panels: Panel[],
  code: PageIssueCode,
  expected: PageIssue[],
  options?: { direction?: Direction; pageNo?: number },
];

const face = { shot: "face-close-up", angle: "eye-level" } as const;
const bust = { shot: "bust", angle: "eye-level" } as const;

const rows: Row[] = [
  ["one panel", [panel("a", rect(0.1, 0.1, 0.9, 0.9))], "single-panel", [{ code: "single-panel" }]],
  ["two panels", cleanPanels().slice(0, 2), "single-panel", []],
  ["four panels", cleanPanels().slice(0, 4), "panels-too-few", [{ code: "panels-too-few", panels: 4 }]],
  ["five panels", cleanPanels().slice(0, 5), "panels-too-few", []],
  ["nine panels", gridPanels([3, 3, 3]), "panels-too-many", [{ code: "panels-too-many", panels: 9 }]],
  ["eight panels", gridPanels([3, 3, 2]), "panels-too-many", []],
  [
    "three panels exactly 0.9 wide in a row",
    [0, 1, 2, 3].map((t) => panel(`f${t}`, rect(0, 0.07 + t * 0.2, t === 3 ? 0.5 : 0.9, 0.25 + t * 0.2))),
    "fullwidth-run",
    [{ code: "fullwidth-run", run: 3 }],
  ],
  [
    "a panel 1e-9 under 0.9 wide breaks the run",
    [0, 1, 2, 3].map((t) => panel(`f${t}`, rect(0, 0.07 + t * 0.2, t === 1 ? 0.9 - 1e-9 : 0.9, 0.25 + t * 0.2))),
    "fullwidth-run",
    [],
  ],
  [
    "a later panel on top overlapping 0.0201 both ways",
    [panel("s1", rect(0.1, 0.1, 0.5, 0.5)), panel("s2", rect(0.4799, 0.4799, 0.9, 0.9), { z: 1 })],
    "stacking-order",
    [{ code: "stacking-order", lower: "s1", upper: "s2" }],
  ],
  [
    "a later panel on top overlapping 0.0199 across",
    [panel("s1", rect(0.1, 0.1, 0.5, 0.5)), panel("s2", rect(0.4801, 0.4799, 0.9, 0.9), { z: 1 })],
    "stacking-order",
    [],
  ],
  [
    "185 of 226 plate rows covered",
    coveragePanels(202),
    "coverage-low",
    [{ code: "coverage-low", coverage: 185 / 226 }],
  ],
  ["186 of 226 plate rows covered", coveragePanels(203), "coverage-low", []],
  [
    "224 of 226 plate rows covered",
    coveragePanels(241),
    "coverage-high",
    [{ code: "coverage-high", coverage: 224 / 226 }],
  ],
  ["223 of 226 plate rows covered", coveragePanels(240), "coverage-high", []],
  [
    "a panel wholly in the bleed",
    [...cleanPanels(), panel("x", rect(1.01, 0.4, 1.05, 0.5))],
    "panel-absent",
    [{ code: "panel-absent", panel: "x" }],
  ],
  [
    "a panel reaching one sample column",
    [...cleanPanels(), panel("x", rect(0.996, 0.4, 1.05, 0.5))],
    "panel-absent",
    [],
  ],
  [
    "an inset hiding 101 of 1000 samples",
    [panel("q", oneRowAndOne(20, 30, 120)), panel("p", block(20, 30, 120, 40))],
    "panel-covered",
    [{ code: "panel-covered", panel: "p", hidden: 1 - 899 / 1000, severity: "partly" }],
  ],
  [
    "an inset hiding 100 of 1000 samples",
    [panel("q", block(20, 30, 120, 31)), panel("p", block(20, 30, 120, 40))],
    "panel-covered",
    [],
  ],
  [
    "three covered panels",
    [0, 1, 2].flatMap((k) => [
      panel(`q${k}`, block(20, 30 + 20 * k, 30, 40 + 20 * k)),
      panel(`p${k}`, block(20, 30 + 20 * k, 40, 40 + 20 * k)),
    ]),
    "covered-panels-many",
    [{ code: "covered-panels-many", covered: 3 }],
  ],
  [
    "two covered panels",
    [0, 1].flatMap((k) => [
      panel(`q${k}`, block(20, 30 + 20 * k, 30, 40 + 20 * k)),
      panel(`p${k}`, block(20, 30 + 20 * k, 40, 40 + 20 * k)),
    ]),
    "covered-panels-many",
    [],
  ],
  [
    "19.9 mm tall",
    cleanWith(5, panel("p1-6", rect(0.09, 0.7, 0.91, 0.7 + 19.9 / H))),
    "panel-too-short",
    [{ code: "panel-too-short", panel: "p1-6", heightMm: (0.7 + 19.9 / H - 0.7) * H }],
  ],
  ["20.1 mm tall", cleanWith(5, panel("p1-6", rect(0.09, 0.7, 0.91, 0.7 + 20.1 / H))), "panel-too-short", []],
  [
    "41.9 mm tall with a balloon",
    cleanWith(
      5,
      panel("p1-6", rect(0.09, 0.7, 0.91, 0.7 + 41.9 / H), { balloons: [balloon([0.5, 0.5])], reserve: ["top"] }),
    ),
    "panel-too-short-for-balloon",
    [{ code: "panel-too-short-for-balloon", panel: "p1-6", heightMm: (0.7 + 41.9 / H - 0.7) * H }],
  ],
  [
    "42.1 mm tall with a balloon",
    cleanWith(
      5,
      panel("p1-6", rect(0.09, 0.7, 0.91, 0.7 + 42.1 / H), { balloons: [balloon([0.5, 0.5])], reserve: ["top"] }),
    ),
    "panel-too-short-for-balloon",
    [],
  ],
  [
    "19.9 mm tall with a balloon is only too short",
    cleanWith(
      5,
      panel("p1-6", rect(0.09, 0.7, 0.91, 0.7 + 19.9 / H), { balloons: [balloon([0.5, 0.5])], reserve: ["top"] }),
    ),
    "panel-too-short-for-balloon",
    [],
  ],
  [
    "a bust 34.0 mm wide",
    cleanWith(2, panel("p1-3", rect(0.91 - 34 / W, 0.3172, 0.91, 0.62), { camera: bust })),
    "shot-too-narrow",
    [
      {
        code: "shot-too-narrow",
        panel: "p1-3",
        widthMm: (0.91 - (0.91 - 34 / W)) * W,
        needMm: 34.1,
        shot: "bust",
        angle: "eye-level",
      },
    ],
  ],
  [
    "a bust 34.2 mm wide",
    cleanWith(2, panel("p1-3", rect(0.91 - 34.2 / W, 0.3172, 0.91, 0.62), { camera: bust })),
    "shot-too-narrow",
    [],
  ],
  [
    "a medium panel whose whole-panel layer is a face close-up",
    cleanWith(
      2,
      panel("p1-3", rect(0.91 - 36 / W, 0.3172, 0.91, 0.62), { layers: [{ rect: [0, 0, 1, 1], camera: face }] }),
    ),
    "shot-too-narrow",
    [
      {
        code: "shot-too-narrow",
        panel: "p1-3",
        widthMm: (0.91 - (0.91 - 36 / W)) * W,
        needMm: 38.5,
        shot: "face-close-up",
        angle: "eye-level",
      },
    ],
  ],
  [
    "a narrow distant view",
    cleanWith(
      2,
      panel("p1-3", rect(0.91 - 10 / W, 0.3172, 0.91, 0.62), { camera: { shot: "distant-view", angle: "eye-level" } }),
    ),
    "shot-too-narrow",
    [],
  ],
  ["run members are never too narrow", runPage({ 3: { camera: face } }), "shot-too-narrow", []],
  [
    "run members under 20 mm are not too short",
    [
      panel("r-0", rect(0.09, 0.07, 0.91, 0.4)),
      square("r-1", 0.6, 0.45, 18),
      square("r-2", 0.35, 0.45, 15),
      square("r-3", 0.1, 0.45, 12),
    ],
    "panel-too-short",
    [],
  ],
  [
    "the same squares with balloons are no run",
    [
      panel("r-0", rect(0.09, 0.07, 0.91, 0.4)),
      ...[18, 15, 12].map((side, k) =>
        square(`r-${k + 1}`, 0.6 - 0.25 * k, 0.45, side, { balloons: [balloon([0.5, 0.5])], reserve: ["top"] }),
      ),
    ],
    "panel-too-short",
    [1, 2, 3].map((k) => ({
      code: "panel-too-short",
      panel: `r-${k}`,
      heightMm: expect.closeTo([18, 15, 12][k - 1]!, 9) as unknown as number,
    })),
  ],
  [
    "four deformed panels",
    [0, 1, 2, 3].map((k) => leaning(`d${k}`, 0.1 + k * 0.2, 0.1, 0.25 + k * 0.2, 0.5, 10)),
    "deform-too-many",
    [{ code: "deform-too-many", deform: 4 }],
  ],
  [
    "three deformed panels",
    [0, 1, 2].map((k) => leaning(`d${k}`, 0.1 + k * 0.2, 0.1, 0.25 + k * 0.2, 0.5, 10)),
    "deform-too-many",
    [],
  ],
  [
    "a slanted edge beside an upright one",
    [leaning("t1", 0.5, 0.1, 0.9, 0.5, 10), panel("t2", rect(0.1, 0.1, 0.488, 0.5))],
    "tilt-not-shared",
    [{ code: "tilt-not-shared", tilts: [{ panel: "t1", tilt: expect.closeTo(10, 9) as unknown as number }] }],
  ],
  [
    "a slanted cut shared across the gutter",
    [
      leaning("t1", 0.5, 0.1, 0.9, 0.5, 10),
      panel("t2", [
        [0.5 - 0.0117, 0.1],
        [0.1, 0.1],
        [0.1, 0.5],
        [0.5 - 0.0117 + (Math.tan(deg(10)) * 0.4 * H) / W, 0.5],
      ]),
    ],
    "tilt-not-shared",
    [],
  ],
  [
    // The edge's line is not a number, which passes the parallel test, and
    // the edge's reach along the slanted one is endless.
    "a slanted edge beside an edge running out to an endless left",
    [
      panel("t1", [
        [0, 0],
        [0.144, 0],
        [0, 0.0385],
      ]),
      panel("t2", [
        [Number.NEGATIVE_INFINITY, 0],
        [0.0027, 0],
        [0.0299, 0],
      ]),
    ],
    "tilt-not-shared",
    [],
  ],
  [
    "a frameless panel alone",
    cleanWith(2, panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), { frame: "none" })),
    "frameless-alone",
    [{ code: "frameless-alone", panel: "p1-3" }],
  ],
  ["a frameless panel just before a run", runPage({ 0: { frame: "none" } }), "frameless-alone", []],
  [
    "a frameless panel inside a run",
    runPage({ 2: { frame: "none" } }),
    "frameless-alone",
    [{ code: "frameless-alone", panel: "r-2" }],
  ],
  [
    "a frameless panel with a partial layer",
    cleanWith(
      2,
      panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), { frame: "none", layers: [{ rect: [0, 0, 0.5, 0.5] }] }),
    ),
    "frameless-with-layers",
    [{ code: "frameless-with-layers", panel: "p1-3" }],
  ],
  [
    "a frameless panel with a whole-panel layer",
    cleanWith(2, panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), { frame: "none", layers: [{ rect: [0, 0, 1, 1] }] })),
    "frameless-with-layers",
    [],
  ],
  [
    "layers of no width and of three numbers",
    cleanWith(
      2,
      panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), {
        layers: [{ rect: [0, 0, 0, 0.5] }, { rect: [0, 0, 1] as unknown as [0, 0, 1, 1] }],
      }),
    ),
    "layer-rect-invalid",
    [
      { code: "layer-rect-invalid", panel: "p1-3", index: 0, rect: [0, 0, 0, 0.5] },
      { code: "layer-rect-invalid", panel: "p1-3", index: 1, rect: [0, 0, 1] },
    ],
  ],
  [
    "a layer 0.001 wide",
    cleanWith(2, panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), { layers: [{ rect: [0, 0, 0.001, 0.5] }] })),
    "layer-rect-invalid",
    [],
  ],
  [
    "layers 2e-6 past the right and the top",
    cleanWith(
      2,
      panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), {
        layers: [{ rect: [0.5, 0, 0.500002, 1] }, { rect: [0, -2e-6, 1, 0.5] }],
      }),
    ),
    "layer-out-of-panel",
    [
      { code: "layer-out-of-panel", panel: "p1-3", index: 0, rect: [0.5, 0, 0.500002, 1] },
      { code: "layer-out-of-panel", panel: "p1-3", index: 1, rect: [0, -2e-6, 1, 0.5] },
    ],
  ],
  [
    "layers 5e-7 past the right and the top",
    cleanWith(
      2,
      panel("p1-3", rect(0.65, 0.3172, 0.91, 0.62), {
        layers: [{ rect: [0.5, 0, 0.5000005, 1] }, { rect: [0, -5e-7, 1, 0.5] }],
      }),
    ),
    "layer-out-of-panel",
    [],
  ],
  [
    "a bleeding panel's balloon on the plate's edge",
    cleanWith(
      1,
      panel("p1-2", rect(b5.insetX, -0.06, 0.5383, 0.3), {
        balloons: [balloon([0.5, 0.5]), balloon([0, 0.5], "first out"), balloon([0, 0.6], "second out")],
        reserve: ["top"],
      }),
    ),
    "bleed-balloon-outside",
    [{ code: "bleed-balloon-outside", panel: "p1-2", text: "first out" }],
  ],
  [
    "a bleeding panel's balloon just inside the plate",
    cleanWith(
      1,
      panel("p1-2", rect(b5.insetX, -0.06, 0.5383, 0.3), { balloons: [balloon([0.001, 0.5])], reserve: ["top"] }),
    ),
    "bleed-balloon-outside",
    [],
  ],
  [
    "an unbleeding panel's balloon outside the plate",
    cleanWith(1, panel("p1-2", rect(0.09, 0.0645, 0.5383, 0.3), { balloons: [balloon([0, 0])], reserve: ["top"] })),
    "bleed-balloon-outside",
    [],
  ],
  [
    "bleeding right on an odd right-bound page",
    cleanWith(0, panel("p1-1", rect(0.55, 0.0645, 1.06, 0.3))),
    "bleed-to-gutter",
    [{ code: "bleed-to-gutter", panel: "p1-1", side: "right" }],
  ],
  [
    "bleeding left on an odd right-bound page",
    cleanWith(1, panel("p1-2", rect(-0.06, 0.0645, 0.5383, 0.3))),
    "bleed-to-gutter",
    [],
  ],
  [
    "bleeding left on an odd left-bound page",
    cleanWith(1, panel("p1-2", rect(-0.06, 0.0645, 0.5383, 0.3))),
    "bleed-to-gutter",
    [{ code: "bleed-to-gutter", panel: "p1-2", side: "left" }],
    { direction: "ltr" },
  ],
  [
    "bleeding left on an even right-bound page",
    cleanWith(1, panel("p1-2", rect(-0.06, 0.0645, 0.5383, 0.3))),
    "bleed-to-gutter",
    [{ code: "bleed-to-gutter", panel: "p1-2", side: "left" }],
    { pageNo: 2 },
  ],
  [
    "four corners at a crossroads",
    [
      panel("j1", rect(0.1, 0.1, 0.494, 0.494)),
      panel("j2", rect(0.506, 0.1, 0.9, 0.494)),
      panel("j3", rect(0.1, 0.506, 0.494, 0.9)),
      panel("j4", rect(0.506, 0.506, 0.9, 0.9)),
      // A second crossroads further down is not reported.
      panel("j5", rect(0.1, 0.912, 0.494, 0.95)),
      panel("j6", rect(0.506, 0.912, 0.9, 0.95)),
    ],
    "junction-crowded",
    [{ code: "junction-crowded", at: [0.49, 0.49], corners: 4 }],
  ],
  [
    "four corners at a crossroads, one panel reaching out without end",
    [
      panel("j1", rect(0.1, 0.1, 0.494, 0.494)),
      panel("j2", rect(0.506, 0.1, 0.9, 0.494)),
      panel("j3", rect(0.1, 0.506, 0.494, 0.9)),
      panel("j4", [
        [0.9, 0.506],
        [0.506, 0.506],
        [0.506, 0.9],
        [Number.POSITIVE_INFINITY, 0.9],
      ]),
    ],
    "junction-crowded",
    [{ code: "junction-crowded", at: [0.49, 0.49], corners: 4 }],
  ],
  [
    "three corners at a T",
    [
      panel("j1", rect(0.1, 0.1, 0.494, 0.494)),
      panel("j2", rect(0.506, 0.1, 0.9, 0.494)),
      panel("j3", rect(0.1, 0.506, 0.9, 0.9)),
    ],
    "junction-crowded",
    [],
  ],
  [
    "a tier border dipping 5.5 degrees",
    [dipping("b1", 5.5), panel("b2", rect(0.1, 0.6, 0.9, 0.9))],
    "tier-border-tilted",
    [{ code: "tier-border-tilted" }],
  ],
  [
    "a tier border dipping 4.5 degrees",
    [dipping("b1", 4.5), panel("b2", rect(0.1, 0.6, 0.9, 0.9))],
    "tier-border-tilted",
    [],
  ],
  [
    "cuts 0.029 apart in two tiers",
    [
      panel("v1", rect(0.5, 0.1, 0.9, 0.4)),
      panel("v2", rect(0.1, 0.1, 0.49, 0.4)),
      panel("v3", rect(0.529, 0.5, 0.9, 0.9)),
      panel("v4", rect(0.1, 0.5, 0.519, 0.9)),
    ],
    "vcuts-aligned",
    [{ code: "vcuts-aligned", pairs: 1 }],
  ],
  [
    "cuts 0.031 apart in two tiers",
    [
      panel("v1", rect(0.5, 0.1, 0.9, 0.4)),
      panel("v2", rect(0.1, 0.1, 0.49, 0.4)),
      panel("v3", rect(0.531, 0.5, 0.9, 0.9)),
      panel("v4", rect(0.1, 0.5, 0.521, 0.9)),
    ],
    "vcuts-aligned",
    [],
  ],
  [
    "three tiers cut at 0.5",
    [0, 1, 2].flatMap((t) => [
      panel(`v${t}r`, rect(0.5, 0.1 + t * 0.3, 0.9, 0.35 + t * 0.3)),
      panel(`v${t}l`, rect(0.1, 0.1 + t * 0.3, 0.49, 0.35 + t * 0.3)),
    ]),
    "vcuts-aligned",
    [{ code: "vcuts-aligned", pairs: 3 }],
  ],
  [
    "balloons with no reserve, or an empty one",
    [
      ...cleanWith(0, panel("p1-1", rect(0.55, 0.0645, 0.91, 0.3), { balloons: [balloon([0.5, 0.5])] })).slice(0, 5),
      panel("p1-6", rect(0.09, 0.6372, 0.91, 0.9355), { balloons: [balloon([0.5, 0.5])], reserve: [] }),
    ],
    "balloon-without-reserve",
    [
      { code: "balloon-without-reserve", panel: "p1-1" },
      { code: "balloon-without-reserve", panel: "p1-6" },
    ],
  ],
  [
    "a balloon with a reserve",
    cleanWith(0, panel("p1-1", rect(0.55, 0.0645, 0.91, 0.3), { balloons: [balloon([0.5, 0.5])], reserve: ["top"] })),
    "balloon-without-reserve",
    [],
  ],
  [
    "largest / median = 1090 / 1000",
    [panel("a1", block(0, 20, 40, 45)), panel("a2", block(50, 20, 90, 45)), panel("a3", block(100, 20, 110, 129))],
    "area-ratio-flat",
    [{ code: "area-ratio-flat", ratio: 1090 / 1000 }],
  ],
  [
    "largest / median = 1100 / 1000",
    [panel("a1", block(0, 20, 40, 45)), panel("a2", block(50, 20, 90, 45)), panel("a3", block(100, 20, 144, 45))],
    "area-ratio-flat",
    [],
  ],
  [
    "the largest panel a long shot",
    cleanWith(5, panel("p1-6", rect(0.09, 0.6372, 0.91, 0.9355), { camera: { shot: "long", angle: "eye-level" } })),
    "biggest-is-wide",
    [{ code: "biggest-is-wide", panel: "p1-6", shot: "long", angle: "eye-level" }],
  ],
  [
    "the largest panel seen from above",
    cleanWith(5, panel("p1-6", rect(0.09, 0.6372, 0.91, 0.9355), { camera: { shot: "bust", angle: "high-angle" } })),
    "biggest-is-wide",
    [{ code: "biggest-is-wide", panel: "p1-6", shot: "bust", angle: "high-angle" }],
  ],
  [
    "a smaller panel a long shot, the largest's layer a distant view",
    cleanWith(0, panel("p1-1", rect(0.55, 0.0645, 0.91, 0.3), { camera: { shot: "long", angle: "eye-level" } })).map(
      (p, i) =>
        i === 5 ? { ...p, layers: [{ rect: [0, 0, 1, 1], camera: { shot: "distant-view", angle: "eye-level" } }] } : p,
    ),
    "biggest-is-wide",
    [],
  ],
  [
    "the next panel 0.09 right and 0.15 up",
    [panel("o1", rect(0.1, 0.5, 0.3, 0.7)), panel("o2", rect(0.19, 0.35, 0.39, 0.55))],
    "reading-order-back",
    [{ code: "reading-order-back", from: "o1", to: "o2" }],
  ],
  [
    "the next panel 0.07 right and 0.15 up",
    [panel("o1", rect(0.1, 0.5, 0.3, 0.7)), panel("o2", rect(0.17, 0.35, 0.37, 0.55))],
    "reading-order-back",
    [],
  ],
  [
    "the next panel 0.2 right and 0.03 up",
    [panel("o1", rect(0.1, 0.5, 0.3, 0.7)), panel("o2", rect(0.3, 0.47, 0.5, 0.67))],
    "reading-order-back",
    [],
  ],
  [
    "the next panel 0.09 left and 0.05 up on a left-bound work",
    [panel("o1", rect(0.5, 0.5, 0.7, 0.7)), panel("o2", rect(0.41, 0.45, 0.61, 0.65))],
    "reading-order-back",
    [{ code: "reading-order-back", from: "o1", to: "o2" }],
    { direction: "ltr" },
  ],
];

describe("page codes at their thresholds", () => {
  it.each(rows)("%s", (_name, panels, code, expected, options) => {
    const report = checkPage(page(panels, options?.pageNo ?? 1), options?.direction ?? "rtl", b5);
    expect(issuesOf(report, code)).toStrictEqual(expected);
  });

  it("has a row raising every page code", () => {
    const raised = new Set(rows.filter((r) => r[3].length > 0).map((r) => r[2]));
    expect([...pageIssueCodes].filter((c) => !raised.has(c))).toEqual([]);
  });
});

describe("coveredSeverity", () => {
  it.each([
    [0.4999, "gone"],
    [0.5, "mostly"],
    [0.7499, "mostly"],
    [0.75, "partly"],
    [0.8999, "partly"],
  ] as const)("a visible share of %d is %s", (visible, severity) => {
    expect(coveredSeverity(visible)).toBe(severity);
  });
});

describe("page reports", () => {
  it("gives a page without panels, or with void ones only, zero metrics and no issues", () => {
    const empty = checkPage(page([], 3), "rtl", b5);
    expect(empty).toStrictEqual({ page: 3, issues: [], metrics: zeroMetrics });
    const voids = checkPage(page([panel("v", rect(0.1, 0.1, 0.9, 0.9), { isVoid: true })]), "rtl", b5);
    expect(voids.issues).toEqual([]);
    expect(voids.metrics).toStrictEqual(zeroMetrics);
    expect(zeroMetrics).toStrictEqual({
      panels: 0,
      tilted: 0,
      bleed: 0,
      ratio: 0,
      cov: 0,
      fullrun: 0,
      deform: 0,
      layers: 0,
      runs: [],
    });
  });

  it("flags one panel as single and flat, and two panels as flat with ratio 1", () => {
    const one = checkPage(page([panel("a", rect(0.09, 0.0645, 0.91, 0.9355))]), "rtl", b5);
    expect(one.issues.map((i) => i.code)).toEqual(["single-panel", "coverage-high", "area-ratio-flat"]);
    expect(issuesOf(one, "area-ratio-flat")).toEqual([{ code: "area-ratio-flat", ratio: 1 }]);
    const two = checkPage(
      page([panel("a", rect(0.1, 0.1, 0.9, 0.3)), panel("b", rect(0.1, 0.35, 0.9, 0.9))]),
      "rtl",
      b5,
    );
    expect(issuesOf(two, "area-ratio-flat")).toEqual([{ code: "area-ratio-flat", ratio: 1 }]);
  });

  it("gives ratio 0 when the median panel holds no sample", () => {
    const report = checkPage(
      page([
        panel("a", rect(0.1, 0.1, 0.9, 0.9)),
        panel("b", rect(1.01, 0.1, 1.05, 0.2)),
        panel("c", rect(1.01, 0.3, 1.05, 0.4)),
      ]),
      "rtl",
      b5,
    );
    expect(report.metrics.ratio).toBe(0);
    expect(issuesOf(report, "area-ratio-flat")).toEqual([{ code: "area-ratio-flat", ratio: 0 }]);
    expect(issuesOf(report, "panel-absent").map((i) => (i as { panel: string }).panel)).toEqual(["b", "c"]);
  });

  it("counts a plate wholly taken by void panels as coverage 0", () => {
    const report = checkPage(
      page([panel("a", rect(0.1, 0.1, 0.5, 0.5)), panel("v", rect(-0.1, -0.1, 1.1, 1.1), { isVoid: true })]),
      "rtl",
      b5,
    );
    expect(report.metrics.cov).toBe(0);
    expect(issuesOf(report, "coverage-low")).toEqual([{ code: "coverage-low", coverage: 0 }]);
  });

  it("counts a shared 15-degree cut twice in tilted and flags nothing about it", () => {
    const slant = (Math.tan(deg(15)) * 0.4 * H) / W;
    const report = checkPage(
      page([
        leaning("t1", 0.5, 0.1, 0.9, 0.5, 15),
        panel("t2", [
          [0.5 - 0.0117, 0.1],
          [0.1, 0.1],
          [0.1, 0.5],
          [0.5 - 0.0117 + slant, 0.5],
        ]),
      ]),
      "rtl",
      b5,
    );
    expect(report.metrics.tilted).toBe(2);
    expect(report.metrics.deform).toBe(2);
    expect(issuesOf(report, "tilt-not-shared")).toEqual([]);
  });

  it("flags a 6-degree tier border: every panel on it deformed and unshared across the tier gutter", () => {
    // Two tiers split by a border dipping 6° to the right, half a tier gutter off it on each side.
    const dip = (x: number) => Math.tan(deg(6)) * (W / H) * (x - 0.5);
    const border = (x: number, offset: number): Point => [x, 0.5 + dip(x) + offset];
    const upper = panel("u", [[0.91, 0.0645], [0.09, 0.0645], border(0.09, -0.0086), border(0.91, -0.0086)]);
    const lower = panel("l", [border(0.91, 0.0086), border(0.09, 0.0086), [0.09, 0.9355], [0.91, 0.9355]]);
    const report = checkPage(page([upper, lower]), "rtl", b5);
    expect(issuesOf(report, "tier-border-tilted")).toEqual([{ code: "tier-border-tilted" }]);
    expect(report.metrics.deform).toBe(2);
    expect(issuesOf(report, "tilt-not-shared")).toStrictEqual([
      {
        code: "tilt-not-shared",
        tilts: [
          { panel: "u", tilt: expect.closeTo(6, 9) },
          { panel: "l", tilt: expect.closeTo(6, 9) },
        ],
      },
    ]);
  });

  it("counts in the tilted metric only edges tilted 12 to 40 degrees", () => {
    const tiltedOf = (degrees: number) =>
      checkPage(page([leaning("t", 0.3, 0.1, 0.9, 0.5, degrees)]), "rtl", b5).metrics.tilted;
    expect([11.9, 12.1, 39.9, 40.1].map(tiltedOf)).toEqual([0, 1, 1, 0]);
  });

  it("fills the metrics", () => {
    const panels = runPage({ 1: { layers: [{ rect: [0, 0, 1, 1] }, { rect: [0.5, 0.5, 0.5, 0.5] }] } }).map((p, i) =>
      i === 0 ? { ...p, poly: rect(-0.06, -0.06, 1.06, 0.4) } : p,
    );
    const { metrics } = checkPage(page(panels), "rtl", b5);
    expect(metrics).toMatchObject({ panels: 5, tilted: 0, bleed: 1, fullrun: 1, deform: 0, layers: 2, runs: [3] });
    expect(metrics.cov).toBeGreaterThan(0);
    expect(metrics.ratio).toBeGreaterThan(1);
  });

  it("emits issues in step order", () => {
    const panels = [
      panel("a", rect(0.09, 0.07, 0.4, 0.1), { frame: "none", balloons: [balloon([0.5, 0.5])] }),
      panel("b", rect(0.35, 0.05, 0.5, 0.9), { z: 5, camera: { shot: "long", angle: "eye-level" } }),
      panel("c", rect(0.1, 0.2, 0.55, 0.3), { layers: [{ rect: [0, 0, 2, 1] }] }),
    ];
    const report = checkPage(page(panels), "rtl", b5);
    expect(report.issues.map((i) => i.code)).toEqual([
      "panels-too-few",
      "stacking-order",
      "coverage-low",
      "panel-covered",
      "panel-covered",
      "panel-too-short",
      "shot-too-narrow",
      "frameless-alone",
      "layer-out-of-panel",
      "balloon-without-reserve",
      "biggest-is-wide",
    ]);
  });

  it("leaves the page unchanged", () => {
    const panels = cleanPanels();
    const before = JSON.stringify(panels);
    checkPage(page(panels), "rtl", b5);
    expect(JSON.stringify(panels)).toBe(before);
  });
});

/** The check step that emits each code; within a step, issues follow the panels. */
const stepOf: Record<PageIssueCode, number> = {
  "single-panel": 1,
  "panels-too-few": 1,
  "panels-too-many": 1,
  "fullwidth-run": 2,
  "stacking-order": 3,
  "coverage-low": 4,
  "coverage-high": 4,
  "panel-absent": 5,
  "panel-covered": 5,
  "covered-panels-many": 5.5,
  "panel-too-short": 7,
  "panel-too-short-for-balloon": 7,
  "shot-too-narrow": 8,
  "deform-too-many": 9,
  "tilt-not-shared": 10,
  "frameless-alone": 11,
  "frameless-with-layers": 12,
  "layer-rect-invalid": 12,
  "layer-out-of-panel": 12,
  "bleed-balloon-outside": 13,
  "bleed-to-gutter": 14,
  "junction-crowded": 15,
  "tier-border-tilted": 16,
  "vcuts-aligned": 17,
  "balloon-without-reserve": 18,
  "area-ratio-flat": 19,
  "biggest-is-wide": 20,
  "reading-order-back": 21,
};

describe("the fast check against the obvious one", () => {
  it("gives the same report, in step order, on random pages", () => {
    fc.assert(
      fc.property(
        randomPage(),
        fc.constantFrom<Direction>("rtl", "ltr"),
        fc.constantFrom(...pageSizes),
        (pg, direction, size) => {
          const paper = paperFor(size);
          const fast = checkPage(pg, direction, paper);
          expect(fast).toStrictEqual(checkPageWith(referenceSamplePage, pg, direction, paper));
          const order = fast.issues.map((i) => stepOf[i.code]);
          expect(order).toEqual([...order].sort((a, b) => a - b));
        },
      ),
      { numRuns: 50 },
    );
  });
});
