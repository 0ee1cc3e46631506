import { describe, expect, it } from "vitest";
import type { Direction, NemuPage, Panel } from "../nemu";
import { laidOutSamples } from "../samples";
import {
  b5,
  block,
  cleanPanels,
  freshCopy,
  page,
  panel,
  rect,
  syntheticWork,
  withLetterEdit,
} from "./testing/fixtures";
import type { Issue, WorkIssue } from "./issues";
import { workIssueCodes } from "./issues";
import { checkPage } from "./page";
import { referenceSamplePage } from "./testing/referenceSampling";
import { checkNemu, checkWork, checkWorkWith, isTemplateLastPanel, issuePanels, type CheckedWork } from "./work";

function work(pages: NemuPage[], direction: Direction = "rtl"): CheckedWork {
  return { meta: { direction, pageSize: "B5" }, pages };
}

/** The clean page ending on a full-width panel bleeding at the bottom: a template ending. */
function templatePage(pageNo: number): NemuPage {
  const panels = cleanPanels(`p${pageNo}`);
  panels[5] = panel(`p${pageNo}-6`, rect(-0.06, 0.6372, 0.91, 1.06));
  return page(panels, pageNo);
}

/** Three panels whose sample counts are 1000, 1000 and `largest`: a page ratio of largest / 1000. */
function ratioPage(pageNo: number, largestColumns: number): NemuPage {
  return page(
    [
      panel("a", block(0, 20, 100, 30)),
      panel("b", block(0, 40, 100, 50)),
      panel("c", block(0, 60, largestColumns, 70)),
    ],
    pageNo,
  );
}

/** One slanted panel, so the work has a deformed panel. */
const slanted: Panel = panel("s", [
  [0.9, 0.1],
  [0.1, 0.1],
  [0.2, 0.9],
  [0.9, 0.9],
]);

type Row = [name: string, pages: NemuPage[], code: WorkIssue["code"], expected: WorkIssue[]];

const rows: Row[] = [
  [
    "two of three pages end on a template panel",
    [templatePage(1), templatePage(2), page(cleanPanels("p3"), 3)],
    "template-last-panel",
    [{ code: "template-last-panel", pages: 2, total: 3 }],
  ],
  [
    "one of three pages",
    [templatePage(1), page(cleanPanels("p2"), 2), page(cleanPanels("p3"), 3)],
    "template-last-panel",
    [],
  ],
  ["both of two pages", [templatePage(1), templatePage(2)], "template-last-panel", []],
  [
    "three pages of tiers 2, 3, 1",
    [1, 2, 3].map((n) => page(cleanPanels(`p${n}`), n)),
    "same-tier-shape",
    [{ code: "same-tier-shape", shape: [2, 3, 1] }],
  ],
  [
    "three pages, one with another shape",
    [page(cleanPanels("p1"), 1), page(cleanPanels("p2"), 2), page(cleanPanels("p3").slice(0, 5), 3)],
    "same-tier-shape",
    [],
  ],
  ["two pages of the same shape", [1, 2].map((n) => page(cleanPanels(`p${n}`), n)), "same-tier-shape", []],
  ["no slant anywhere", [page(cleanPanels())], "no-deform-at-all", [{ code: "no-deform-at-all" }]],
  ["no pages at all", [], "no-deform-at-all", [{ code: "no-deform-at-all" }]],
  ["one slanted panel", [page(cleanPanels()), page([slanted], 2)], "no-deform-at-all", []],
  ["no bleed anywhere", [page(cleanPanels())], "no-bleed-at-all", [{ code: "no-bleed-at-all" }]],
  ["one bleeding panel", [page(cleanPanels()), templatePage(2)], "no-bleed-at-all", []],
  [
    "page ratios 1.2, 1.3, 1.5",
    [ratioPage(1, 120), ratioPage(2, 130), ratioPage(3, 150)],
    "area-ratio-flat-doc",
    [{ code: "area-ratio-flat-doc", median: 1.3 }],
  ],
  [
    "page ratios 1.2, 1.3, 1.5, 1.6",
    [ratioPage(1, 120), ratioPage(2, 130), ratioPage(3, 150), ratioPage(4, 160)],
    "area-ratio-flat-doc",
    [],
  ],
  [
    "pages of ratio 0 are left out of the median",
    [ratioPage(1, 120), ratioPage(2, 130), page([], 3), ratioPage(4, 150), ratioPage(5, 160)],
    "area-ratio-flat-doc",
    [],
  ],
  ["only two non-zero ratios", [ratioPage(1, 120), ratioPage(2, 130), page([], 3)], "area-ratio-flat-doc", []],
];

describe("work codes", () => {
  it.each(rows)("%s", (_name, pages, code, expected) => {
    const report = checkWork(work(pages), b5);
    expect(report.document.filter((i) => i.code === code)).toStrictEqual(expected);
  });

  it("lists the work issues in their fixed order and counts every issue in total", () => {
    const pages = [1, 2, 3].map((n) => page(cleanPanels(`p${n}`), n));
    const report = checkWork(work(pages));
    expect(report.document.map((i) => i.code)).toEqual(["same-tier-shape", "no-deform-at-all", "no-bleed-at-all"]);
    const mixed = checkWork(work([page([panel("a", rect(0.1, 0.1, 0.5, 0.5))]), ...pages.slice(1)]));
    const pageIssues = mixed.pages.reduce((sum, p) => sum + p.issues.length, 0);
    expect(pageIssues).toBeGreaterThan(0);
    expect(mixed.total).toBe(pageIssues + mixed.document.length);
  });

  it("reports every page in order, checked with the work's direction", () => {
    const bleedsLeft = cleanPanels().map((p, i) => (i === 1 ? { ...p, poly: rect(-0.06, 0.0645, 0.5383, 0.3) } : p));
    for (const direction of ["rtl", "ltr"] as const) {
      const report = checkWork(work([page(bleedsLeft, 1), page(cleanPanels("p2"), 2)], direction));
      expect(report.pages).toStrictEqual([
        checkPage(page(bleedsLeft, 1), direction, b5),
        checkPage(page(cleanPanels("p2"), 2), direction, b5),
      ]);
    }
  });

  it("treats an absent direction as right-bound", () => {
    const pages = [page(cleanPanels().map((p, i) => (i === 0 ? { ...p, poly: rect(0.55, 0.0645, 1.06, 0.3) } : p)))];
    const report = checkWork({ meta: { pageSize: "B5" }, pages });
    expect(report.pages[0]!.issues).toEqual([{ code: "bleed-to-gutter", panel: "p1-1", side: "right" }]);
  });

  it("knows its five codes", () => {
    expect([...workIssueCodes]).toEqual([
      "template-last-panel",
      "same-tier-shape",
      "no-deform-at-all",
      "no-bleed-at-all",
      "area-ratio-flat-doc",
    ]);
  });
});

describe("isTemplateLastPanel", () => {
  it("wants the last panel bleeding, full-width and largest, a tie counting", () => {
    expect(isTemplateLastPanel(templatePage(1))).toBe(true);
    expect(isTemplateLastPanel(page(cleanPanels()))).toBe(false);
    expect(isTemplateLastPanel(page([]))).toBe(false);
    // Dyadic fractions, so that both areas come out exactly equal.
    const twin = [panel("a", rect(0, -0.0625, 0.9375, 0.4375)), panel("b", rect(0, 0.5625, 0.9375, 1.0625))];
    expect(isTemplateLastPanel(page(twin))).toBe(true);
    const narrow = [panel("a", rect(0.1, 0.1, 0.5, 0.2)), panel("b", rect(0.2, 0.5, 1.06, 1.06))];
    expect(isTemplateLastPanel(page(narrow))).toBe(false);
  });

  it("counts void panels, which the page checks leave out", () => {
    const withVoidLast = [...templatePage(1).panels, panel("v", rect(0.1, 0.95, 0.2, 0.99), { isVoid: true })];
    expect(isTemplateLastPanel(page(withVoidLast))).toBe(false);
    const shapes = (pages: NemuPage[]) => checkWork(work(pages)).document.find((i) => i.code === "same-tier-shape");
    const withVoid = (n: number) =>
      page([...cleanPanels(`p${n}`), panel(`v${n}`, rect(0.1, 0.94, 0.9, 0.99), { isVoid: true })], n);
    expect(shapes([withVoid(1), withVoid(2), withVoid(3)])).toEqual({ code: "same-tier-shape", shape: [2, 3, 1, 1] });
  });
});

describe("issuePanels", () => {
  it.each<[Issue, string[]]>([
    [{ code: "panel-covered", panel: "p1-3", hidden: 0.2, severity: "partly" }, ["p1-3"]],
    [{ code: "shot-too-narrow", panel: "p1-5", widthMm: 30, needMm: 34.1, shot: "bust", angle: "eye-level" }, ["p1-5"]],
    [{ code: "biggest-is-wide", panel: "p1-6", shot: "long", angle: "eye-level" }, ["p1-6"]],
    [{ code: "layer-out-of-panel", panel: "p2-2", index: 0, rect: [0, 0, 2, 1] }, ["p2-2"]],
    [{ code: "stacking-order", lower: "p1-1", upper: "p1-0" }, ["p1-1", "p1-0"]],
    [{ code: "reading-order-back", from: "p1-2", to: "p1-3" }, ["p1-2", "p1-3"]],
    [
      {
        code: "tilt-not-shared",
        tilts: [
          { panel: "p1-2", tilt: 7.4 },
          { panel: "p1-4", tilt: 12.5 },
        ],
      },
      ["p1-2", "p1-4"],
    ],
    [{ code: "junction-crowded", at: [0.5, 0.5], corners: 4 }, []],
    [{ code: "coverage-low", coverage: 0.7 }, []],
    [{ code: "template-last-panel", pages: 3, total: 4 }, []],
  ])("%j", (issue, labels) => {
    expect(issuePanels(issue)).toEqual(labels);
  });
});

describe("the built-in works", () => {
  it.each(laidOutSamples.map((nemu) => [nemu.meta.title, nemu] as const))(
    "%s has no issue, as the obvious check agrees",
    (_title, nemu) => {
      const report = checkNemu(nemu);
      expect(report.total).toBe(0);
      expect(report.document).toEqual([]);
      expect(report.pages.map((p) => p.page)).toEqual([1, 2, 3, 4]);
      expect(checkWorkWith(referenceSamplePage, nemu)).toStrictEqual(report);
    },
  );

  it("the first ends two of its four pages on a template panel, one short of the finding", () => {
    expect(laidOutSamples[0]!.pages.filter(isTemplateLastPanel)).toHaveLength(2);
  });
});

describe("re-checks", () => {
  const synthetic = syntheticWork(12, 3);

  it("give after a lettering edit what a check of new records gives", () => {
    const base = freshCopy(synthetic);
    checkNemu(base);
    let edited = base;
    for (const [index, text] of [
      [2, "あ"],
      [7, "なんで"],
      [2, "もう一度"],
    ] as const) {
      edited = withLetterEdit(edited, index, text);
      expect(checkNemu(edited)).toStrictEqual(checkNemu(freshCopy(edited)));
    }
  });

  it("follow a change of direction, paper or shot table on the same page records", () => {
    const pages = freshCopy(synthetic).pages;
    const rtl = checkWork(work([...pages], "rtl"));
    const ltr = checkWork(work([...pages], "ltr"));
    expect(ltr).toStrictEqual(checkWork(work(freshCopy(synthetic).pages.slice(), "ltr")));
    expect(ltr).not.toStrictEqual(rtl);
    const strict = { medium: 500 } as const;
    const strictReport = checkWork(work([...pages]), b5, strict);
    expect(strictReport.pages.some((p) => p.issues.some((i) => i.code === "shot-too-narrow" && i.needMm === 500))).toBe(
      true,
    );
  });

  it("agree with the obvious check on a synthetic work", () => {
    const nemu = freshCopy(synthetic);
    expect(checkNemu(nemu)).toStrictEqual(checkWorkWith(referenceSamplePage, nemu));
  });
});
