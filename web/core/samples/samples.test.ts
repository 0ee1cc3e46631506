import { describe, expect, it } from "vitest";
import { isUuidV7 } from "../events";
import type { TreeCell } from "../layout";
import type { Nemu, Panel } from "../nemu";
import {
  initialWork,
  laidOutSampleById,
  laidOutSamples,
  sampleById,
  sampleWorks,
  storyOf,
  type SampleWork,
} from "./index";

const batting = sampleWorks[0] as SampleWork;
const umbrella = sampleWorks[1] as SampleWork;
const battingId = "0199f4c0-0000-7000-8000-00000000da1d";
const umbrellaId = "0199f4c0-0000-7000-8000-00000000c17e";

const panelsOf = (nemu: Nemu): Panel[] => nemu.pages.flatMap((page) => [...page.panels]);
const cellsOf = (work: SampleWork): TreeCell[] =>
  work.tiers.pages.flatMap((page) => page.tiers.flatMap((tier) => [...tier.cells]));

/** Visible length of a prose text: no bold marks, no line breaks. */
const visible = (text: string): number => [...text.replace(/\*\*/g, "").replace(/\n/g, "")].length;

describe("the catalog", () => {
  it("holds the two works in order, laid out at load", () => {
    expect(sampleWorks.map((w) => w.nemu.meta.title)).toEqual(["代打", "持ち手"]);
    expect(laidOutSamples.map((n) => n.id)).toEqual([battingId, umbrellaId]);
    expect(initialWork).toBe(laidOutSamples[0]);
  });

  it("finds works and stories by id, null for any other id", () => {
    expect(sampleById(umbrellaId)).toBe(umbrella);
    expect(laidOutSampleById(umbrellaId)).toBe(laidOutSamples[1]);
    expect(storyOf(battingId)).toBe(batting.story);
    for (const id of ["0199f4c0-0000-7000-8000-000000000000", ""]) {
      expect(sampleById(id)).toBeNull();
      expect(laidOutSampleById(id)).toBeNull();
      expect(storyOf(id)).toBeNull();
    }
  });

  it("never lets a laid-out work be changed in place", () => {
    const first = laidOutSamples[0] as Nemu;
    expect(() => {
      (first.pages[0]?.panels[0]?.poly as [number, number][]).push([0, 0]);
    }).toThrow();
    expect(laidOutSampleById(battingId)?.pages[0]?.panels[0]?.poly).toHaveLength(4);
  });
});

describe.each([
  { work: batting, id: battingId, code: "da1d", panels: [6, 5, 6, 5], balloons: 10, sfx: 3 },
  { work: umbrella, id: umbrellaId, code: "c17e", panels: [6, 6, 5, 6], balloons: 9, sfx: 0 },
])("$work.nemu.meta.title", ({ work, id, code, panels, balloons, sfx }) => {
  const laidOut = laidOutSampleById(id) as Nemu;

  it("has the settings, the counts and four pages numbered 1 to 4", () => {
    const { pageSize, writingMode, direction, bleedMm } = work.nemu.meta;
    expect({ pageSize, writingMode, direction, bleedMm }).toEqual({
      pageSize: "B5",
      writingMode: "vertical",
      direction: "rtl",
      bleedMm: 3,
    });
    expect(laidOut.pages.map((p) => p.page)).toEqual([1, 2, 3, 4]);
    expect(laidOut.pages.map((p) => p.panels.length)).toEqual(panels);
    const all = panelsOf(laidOut);
    expect(all.flatMap((p) => p.balloons ?? [])).toHaveLength(balloons);
    expect(all.flatMap((p) => p.sfx ?? [])).toHaveLength(sfx);
    expect(work.tiers.direction).toBe("rtl");
    expect(work.tiers.pages.map((p) => p.page)).toEqual([1, 2, 3, 4]);
  });

  it("uses the fixed ids", () => {
    expect(laidOut.id).toBe(id);
    expect(laidOut.characters.map((c) => c.id)).toEqual(
      ["00", "01", "02"].map((n) => `0199f4c0-${code}-7000-8000-cccc000000${n}`),
    );
    for (const panel of panelsOf(laidOut)) {
      const [, page, n] = /^p(\d+)-(\d+)$/.exec(panel.label) ?? [];
      const digits = `0000${page?.padStart(2, "0")}0000${n?.padStart(2, "0")}`;
      expect(panel.id).toBe(`0199f4c0-${code}-7000-8000-${digits}`);
    }
    const ids = [laidOut.id, ...laidOut.characters.map((c) => c.id), ...panelsOf(laidOut).map((p) => p.id)];
    expect(ids.every(isUuidV7)).toBe(true);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("labels every panel by its page, unique within the work", () => {
    laidOut.pages.forEach((page) => {
      for (const panel of page.panels) expect(panel.label).toMatch(new RegExp(`^p${page.page}-\\d+$`));
    });
    const labels = panelsOf(laidOut).map((p) => p.label);
    expect(new Set(labels).size).toBe(labels.length);
  });

  it("gives each panel its cell's weight, a background and fully described figures", () => {
    const weights = new Map(cellsOf(work).map((cell) => [cell.label, cell.weight]));
    const cast = new Set(laidOut.characters.map((c) => c.id));
    for (const panel of panelsOf(laidOut)) {
      expect(panel.weight, panel.label).toBe(weights.get(panel.label) ?? null);
      expect(panel.bg, panel.label).toMatch(/\S/);
      for (const figure of panel.chars ?? []) {
        expect(cast.has(figure.ref), panel.label).toBe(true);
        expect(figure.expr, panel.label).toMatch(/\S/);
        expect(figure.pose, panel.label).toMatch(/\S/);
      }
    }
  });

  it("lays every panel out as four points and keeps tree anchors that lie inside the frame", () => {
    const anchors = new Map(cellsOf(work).map((cell) => [cell.label, cell]));
    for (const panel of panelsOf(laidOut)) {
      expect(panel.poly, panel.label).toHaveLength(4);
      const cell = anchors.get(panel.label);
      const moved = id === umbrellaId && panel.label === "p3-1";
      if (!moved) {
        expect(
          panel.balloons?.map((b) => b.at),
          panel.label,
        ).toEqual(cell?.balloons?.map((a) => a.at));
        expect(
          panel.sfx?.map((s) => s.at),
          panel.label,
        ).toEqual(cell?.sfx?.map((a) => a.at));
      }
    }
  });

  it("tells its story with the same cast", () => {
    const story = work.story;
    expect(story.title).toBe(work.nemu.meta.title);
    expect(story.chars.map((c) => [c.id, c.name])).toEqual(work.nemu.characters.map((c) => [c.id, c.name]));
    expect(new Set(story.rules).size).toBe(story.rules.length);
    expect(story.aim.split("\n\n")).toHaveLength(2);
  });
});

describe("the first work", () => {
  const page1 = initialWork.pages[0]?.panels ?? [];

  it("puts the over panel before its cell on page 1", () => {
    expect(page1.map((p) => p.label)).toEqual(["p1-0", "p1-1", "p1-2", "p1-3", "p1-4", "p1-5"]);
    expect(page1[0]?.weight).toBeNull();
    expect(page1[0]?.poly).toEqual([
      [0.7383, 0.0704],
      [0.91, 0.0704],
      [0.91, 0.1592],
      [0.7383, 0.1592],
    ]);
    expect(page1[1]?.poly).toEqual([
      [0.91, -0.06],
      [-0.06, -0.06],
      [-0.06, 0.2557],
      [0.91, 0.2557],
    ]);
  });

  it("has exactly the three sound effects and the stored page metrics", () => {
    expect(panelsOf(initialWork).flatMap((p) => (p.sfx ?? []).map((s) => [p.label, s.text, s.size, s.rot]))).toEqual([
      ["p2-1", "ザッ", 0.2, -5],
      ["p3-1", "ガッ", 0.26, -8],
      ["p4-1", "ブン", 0.3, -10],
    ]);
    expect(initialWork.pages.map((p) => Object.values(p.metrics))).toEqual([
      [6, 0, 0, 2, 1, 4.3787, 0.9471],
      [5, 2, 2, 2, 1, 4.3787, 0.9468],
      [6, 2, 2, 0, 0, 2.5217, 0.9379],
      [5, 0, 0, 1, 1, 5.8972, 0.9478],
    ]);
  });
});

describe("the second work", () => {
  const laidOut = laidOutSampleById(umbrellaId) as Nemu;

  it("pulls the top-left bleeding panel's balloon into the basic frame", () => {
    expect(laidOut.pages[2]?.panels[0]?.balloons?.[0]?.at).toEqual([0.76, 0.2877]);
    // It bleeds top and left; its right side is the odd page's gutter and stays at the frame.
    const [topRight, topLeft] = laidOut.pages[2]?.panels[0]?.poly ?? [];
    expect([topRight, topLeft]).toEqual([
      [0.91, -0.06],
      [-0.06, -0.06],
    ]);
    expect(umbrella.nemu.pages[2]?.panels[0]?.balloons?.[0]?.at).toEqual([0.76, 0.28]);
  });

  it("speaks only in plain balloons and asks the same question on pages 3 and 4", () => {
    const balloons = panelsOf(laidOut).flatMap((p) => p.balloons ?? []);
    expect(balloons.every((b) => b.type === "normal")).toBe(true);
    const asked = laidOut.pages.filter((p) =>
      p.panels.some((x) => x.balloons?.some((b) => b.text === "雨、入ってない？")),
    );
    expect(asked.map((p) => p.page)).toEqual([3, 4]);
    expect(laidOut.pages.map((p) => Object.values(p.metrics))).toEqual([
      [6, 0, 0, 0, 0, 2, 0.9383],
      [6, 0, 0, 0, 0, 3.5859, 0.9412],
      [5, 0, 2, 1, 1, 3.38, 0.9413],
      [6, 0, 0, 0, 0, 3.5859, 0.94],
    ]);
  });
});

// One line per panel: camera, effects, reserve, figures and letters, as the storyboard was planned.
const fingerprint = (panel: Panel): string =>
  [
    panel.label,
    `${panel.camera.shot}/${panel.camera.angle}`,
    (panel.fx ?? []).join("+") || "-",
    (panel.reserve ?? []).join("+") || "-",
    (panel.chars ?? []).map((f) => `${f.ref.slice(-2)}@${f.pos}${f.expr === "なし" ? "!" : ""}`).join("+") || "-",
    (panel.balloons ?? [])
      .map((b) => `${b.type}/${b.tail ?? "none"}/${b.w ?? "-"}/${b.text.split("\n").length}`)
      .join("+") || "-",
  ].join(" ");

describe("panel plans", () => {
  it("matches the first work's plan", () => {
    expect(panelsOf(batting.nemu).map(fingerprint)).toEqual([
      "p1-0 hands-close-up/eye-level - - - -",
      "p1-1 extreme-long/eye-level low-evening-sun bottom-left - mono/none/0.22/2",
      "p1-2 bust/eye-level - top-left 00@center thought/bottom-right/0.3/3",
      "p1-3 hands-close-up/high-angle - - 00@center! -",
      "p1-4 medium/eye-level - - - -",
      "p1-5 bust/low-angle thin-focus-lines top-left 00@right shout/top-left/0.3/2",
      "p2-1 long/eye-level - left 00@right! -",
      "p2-2 bust/low-angle backlight bottom-right 02@center normal/top/0.24/1",
      "p2-3 face-close-up/eye-level - - 01@center -",
      "p2-4 hands-close-up/eye-level - - - -",
      "p2-5 medium/eye-level low-evening-sun top-right 00@center thought/bottom-left/0.26/1",
      "p3-1 medium/eye-level speed-lines top-left 00@center -",
      "p3-2 hands-close-up/eye-level - bottom - shout/none/0.22/1",
      "p3-3 long/looking-up - - - -",
      "p3-4 feet-close-up/eye-level - - 00@center! -",
      "p3-5 bust/eye-level - top-left 02@center thought/bottom/0.22/1",
      "p3-6 face-close-up/eye-level dark-tone top-right 00@center spiky/bottom-left/0.28/2",
      "p4-1 medium/low-angle focus-lines+dust-cloud bottom-left 00@center -",
      "p4-2 medium/eye-level flashback top-right 00@right+01@left mono/none/0.24/1",
      "p4-3 medium/eye-level - left 00@center -",
      "p4-4 hands-close-up/eye-level - - 00@center! -",
      "p4-5 face-close-up/low-angle - top-left 01@center normal/bottom-right/0.3/2",
    ]);
  });

  it("matches the second work's plan", () => {
    expect(panelsOf(umbrella.nemu).map(fingerprint)).toEqual([
      "p1-1 long/eye-level - - 00@right+01@left+02@center -",
      "p1-2 chest-close-up/eye-level - - 00@right+01@left -",
      "p1-3 hands-close-up/eye-level - top-right 02@center normal/top-left/-/2",
      "p1-4 bust/eye-level - top-right 01@left normal/bottom-left/-/3",
      "p1-5 bust/eye-level - top-left 00@right+01@left normal/bottom-right/-/3",
      "p1-6 hands-close-up/eye-level - top-right 01@left normal/top-left/-/2",
      "p2-1 bust/eye-level - - 00@center -",
      "p2-2 feet-close-up/eye-level - - 01@center -",
      "p2-3 hands-close-up/eye-level - - 02@center -",
      "p2-4 bust/eye-level - top-right 02@left normal/bottom-left/-/2",
      "p2-5 medium/eye-level - - 00@right+01@left -",
      "p2-6 bust/eye-level - - 00@right+01@left -",
      "p3-1 bust/eye-level - top-right 00@right+01@left normal/bottom-left/-/1",
      "p3-2 hands-close-up/eye-level - - 00@right+01@left -",
      "p3-3 chest-close-up/eye-level - - 01@left -",
      "p3-4 hands-close-up/eye-level - top-right 00@right+01@left normal/bottom-left/-/1",
      "p3-5 bust/eye-level - - 00@right+01@left -",
      "p4-1 medium/eye-level - - 00@right+01@left+02@center -",
      "p4-2 medium/eye-level - - 00@right+01@left -",
      "p4-3 bust/eye-level - top-right 01@left+00@right normal/bottom-left/-/1",
      "p4-4 chest-close-up/eye-level - top-right 00@center normal/top-left/-/2",
      "p4-5 hands-close-up/eye-level - - 00@right+01@left -",
      "p4-6 bust/eye-level - - 00@right+01@left -",
    ]);
  });

  it("lays out the trees with the planned weights, bleeds and slants", () => {
    const plan = (work: SampleWork) =>
      work.tiers.pages.map((page) =>
        page.tiers
          .map((tier) =>
            tier.cells
              .map(
                (c) => `${c.label}:${c.weight}${c.bleed ? `[${c.bleed.join(",")}]` : ""}${c.vcut ? `/${c.vcut}` : ""}`,
              )
              .join(" "),
          )
          .join(" | "),
      );
    expect(plan(batting)).toEqual([
      "p1-1:2[top,left,right] | p1-2:3 p1-3:1 p1-4:2 | p1-5:4[left,bottom]",
      "p2-1:2[top,right] | p2-2:3 p2-3:2/13 p2-4:1 | p2-5:4[left,right,bottom]",
      "p3-1:3/15 p3-2:2 | p3-3:3 p3-4:2 p3-5:2 | p3-6:3",
      "p4-1:5[top,left,right] | p4-2:3 | p4-3:2 p4-4:1 p4-5:3",
    ]);
    expect(plan(umbrella)).toEqual([
      "p1-1:2 p1-2:1 | p1-3:2 p1-4:3 | p1-5:4 p1-6:2",
      "p2-1:2 p2-2:1 p2-3:2 | p2-4:3 p2-5:2 | p2-6:4",
      "p3-1:4[top,left] | p3-2:3 p3-3:2 | p3-4:2/6 p3-5:3",
      "p4-1:2 p4-2:1 | p4-3:3 p4-4:2 p4-5:2 | p4-6:4",
    ]);
    expect(cellsOf(batting).flatMap((c) => c.over ?? [])).toEqual([
      { label: "p1-0", rect: [0.823, 0.4129, 0.177, 0.2815] },
    ]);
  });
});

// The planned lengths of the prose, in visible characters (bold marks and line breaks not counted).
describe("prose lengths", () => {
  // A stated range is the span of the texts: the shortest and the longest have those lengths.
  const within = (values: number[], low: number, high: number) =>
    expect([Math.min(...values), Math.max(...values)]).toEqual([low, high]);

  it.each([
    {
      work: batting,
      style: [67, 67],
      features: [62, 71],
      notes: [25, 38],
      bg: [6, 41],
      balloon: [4, 12],
      aim: 92,
      body: [9, 457],
      rules: [4, 19, 32],
      ages: [48, 10, 22],
      format: "4ページ読み切り。草野球。",
    },
    {
      work: umbrella,
      style: [284, 284],
      features: [34, 62],
      notes: [99, 129],
      bg: [17, 100],
      balloon: [7, 25],
      aim: 162,
      body: [27, 904],
      rules: [6, 28, 49],
      ages: [72, 19, 55],
      format: "4ページ読み切り。傘の修理を待つ祖母と孫。",
    },
  ])("$work.nemu.meta.title", ({ work, style, features, notes, bg, balloon, aim, body, rules, ages, format }) => {
    const panels = panelsOf(work.nemu);
    within([visible(work.nemu.meta.style)], style[0] as number, style[1] as number);
    within(
      work.nemu.characters.map((c) => visible(c.features)),
      features[0] as number,
      features[1] as number,
    );
    within(
      work.nemu.pages.map((p) => visible(p.note)),
      notes[0] as number,
      notes[1] as number,
    );
    within(
      panels.map((p) => visible(p.bg ?? "")),
      bg[0] as number,
      bg[1] as number,
    );
    within(
      panels.flatMap((p) => (p.balloons ?? []).map((b) => visible(b.text))),
      balloon[0] as number,
      balloon[1] as number,
    );
    expect(visible(work.story.aim.replace(/\n\n/g, ""))).toBe(aim);
    expect(work.story.aim.startsWith("**")).toBe(true);
    expect(work.story.body).toHaveLength(body[0] as number);
    expect(work.story.body.reduce((sum, p) => sum + visible(p), 0)).toBe(body[1]);
    expect(work.story.rules).toHaveLength(rules[0] as number);
    within(work.story.rules.map(visible), rules[1] as number, rules[2] as number);
    expect(work.story.chars.map((c) => c.age)).toEqual(ages);
    expect(work.story.format).toBe(format);
  });

  it("gives the story characters notes of 29 to 58 characters across both works", () => {
    const notes = sampleWorks.flatMap((work) => work.story.chars.map((c) => visible(c.note)));
    expect([Math.min(...notes), Math.max(...notes)]).toEqual([29, 58]);
  });
});
