import { describe, expect, it } from "vitest";
import { panel, rect } from "../check/testing/fixtures";
import type { Issue } from "../check";
import type { Panel } from "../nemu";
import { artUrlFor, cameraText, characterNames, flagCounts, panelMarks, viewTraits, type MarkInput } from "./views";

const bust: Panel["camera"] = { shot: "bust", angle: "low-angle" };

describe("camera mark by panel width", () => {
  it.each([
    [71, "ja", ""],
    [72, "ja", "バストアップ"],
    [123, "en", "Bust shot"],
    [124, "ja", "バストアップ・あおり"],
    [Number.NaN, "ja", ""],
  ] as const)("a panel %s px wide reads %j", (width, lang, text) => {
    expect(cameraText(bust, width, lang)).toBe(text);
  });
});

describe("panel marks by view", () => {
  const cast = characterNames([
    { id: "c1", name: "ゴロウ" },
    { id: "c2", name: "ミナ" },
  ]);
  const input = (extra: Partial<Panel>, widthPx = 200): MarkInput => ({
    panel: panel("p1-1", rect(0, 0, 1, 1), { camera: bust, weight: 3, ...extra }),
    readingNo: 4,
    widthPx,
    nameOf: cast,
    lang: "ja",
  });
  const texts = (view: Parameters<typeof panelMarks>[0], mark: MarkInput) =>
    panelMarks(view, mark).map((m) => `${m.kind}:${m.text}`);

  it.each([
    ["doc", []],
    ["letter", []],
    ["press", []],
    ["frames", ["readno:4"]],
    ["check", ["readno:4"]],
    ["art", ["cam:バストアップ・あおり"]],
  ] as const)("%s shows %j", (view, marks) => {
    expect(texts(view, input({}))).toEqual(marks);
  });

  it("names the cast in the tree, with an empty name for an unknown character", () => {
    const chars = [
      { ref: "c1", pos: "left", expr: "", pose: "" },
      { ref: "zz", pos: "right", expr: "", pose: "" },
      { ref: "c2", pos: "center", expr: "", pose: "" },
    ] as const;
    expect(texts("tree", input({ chars }))).toEqual(["cam:バストアップ・あおり", "cam:ゴロウ・・ミナ", "cam:weight 3"]);
  });

  it.each([
    ["a background only", { bg: "河川敷" }, 200, ["cam:バストアップ・あおり", "cam:背景のみ", "cam:weight 3"]],
    ["neither cast nor background", { bg: "", weight: null }, 200, ["cam:バストアップ・あおり"]],
    ["a panel under 72 px", { bg: "河川敷" }, 71, ["cam:"]],
  ] as const)("shows in the tree for %s", (_name, extra, width, marks) => {
    expect(texts("tree", input(extra, width))).toEqual(marks);
  });

  it("keeps letters out of the frames and check views and plates to art and letter", () => {
    const views = Object.entries(viewTraits);
    expect(views.filter(([, t]) => !t.letters).map(([v]) => v)).toEqual(["frames", "check"]);
    expect(views.filter(([, t]) => t.plates).map(([v]) => v)).toEqual(["art", "letter"]);
    expect(views.filter(([, t]) => t.flags).map(([v]) => v)).toEqual(["check"]);
    expect(views.filter(([, t]) => t.overflowVisible).map(([v]) => v)).toEqual(["press"]);
  });
});

describe("flag counts", () => {
  it("counts each panel an issue names, twice when named twice", () => {
    const issues = [
      { code: "panel-too-short", panel: "p1-2" },
      { code: "stacking-order", lower: "p1-2", upper: "p1-3" },
      { code: "panel-count-low" },
    ] as unknown as Issue[];
    expect(Object.fromEntries(flagCounts(issues))).toEqual({ "p1-2": 2, "p1-3": 1 });
  });
});

describe("art preference", () => {
  const art = { "w:p1:rough": "r", "w:p1:final": "f", "w:p2:final": "f2", "w:p3:rough": "lost", ":p4:final": "f4" };
  const artUrls = { r: "data:rough", f: "data:final", f2: "data:final2", f4: "data:nowork" };
  const url = (label: string, artRough: boolean, workId: string | undefined = "w") =>
    artUrlFor(label, { art, artUrls, artWorkId: workId, artRough });

  it.each([
    ["rough stage, both kinds", "p1", true, "data:rough"],
    ["elsewhere, both kinds", "p1", false, "data:final"],
    ["rough stage, only final art", "p2", true, "data:final2"],
    ["a digest without a URL", "p3", true, undefined],
    ["no art at all", "p9", false, undefined],
  ] as const)("%s", (_name, label, rough, expected) => {
    expect(url(label, rough)).toBe(expected);
  });

  it("files art of an absent work id under the empty id and ignores inherited keys", () => {
    expect(artUrlFor("p4", { art, artUrls, artWorkId: undefined, artRough: false })).toBe("data:nowork");
    expect(artUrlFor("constructor", { art: {}, artUrls: {}, artWorkId: "toString", artRough: false })).toBeUndefined();
  });
});
