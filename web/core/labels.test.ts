import { afterEach, describe, expect, it } from "vitest";
import {
  angleLabels,
  balloonTypeLabels,
  bindingLabel,
  bindingLabels,
  cameraLabel,
  effectLabels,
  effectsLabel,
  figurePositionLabels,
  flowLabel,
  flowLabels,
  pageSizeLabel,
  pageSizeLabels,
  positionLabels,
  reserveLabel,
  shotLabel,
  shotLabels,
  stageLabels,
  stageNotes,
  tailLabels,
} from "./labels";
import {
  angles,
  balloonTypes,
  directions,
  effects,
  figurePositions,
  pageSizes,
  reservePositions,
  shots,
  tailDirections,
  writingModes,
} from "./nemu";
import { setCurrentLang } from "./texts";

const stageOrder = ["story", "beats", "tree", "layout", "check", "rough", "letter", "final", "press"];

describe("label tables", () => {
  it.each([
    ["stageLabels", stageLabels, stageOrder],
    ["stageNotes", stageNotes, stageOrder],
    ["shotLabels", shotLabels, shots],
    ["angleLabels", angleLabels, angles],
    ["effectLabels", effectLabels, effects],
    ["positionLabels", positionLabels, reservePositions],
    ["balloonTypeLabels", balloonTypeLabels, balloonTypes],
    ["tailLabels", tailLabels, tailDirections],
    ["figurePositionLabels", figurePositionLabels, figurePositions],
    ["pageSizeLabels", pageSizeLabels, pageSizes],
    ["bindingLabels", bindingLabels, directions],
    ["flowLabels", flowLabels, writingModes],
  ] as [string, Record<string, { ja: string; en: string }>, readonly string[]][])(
    "%s has every value, in order, in both languages",
    (_name, table, values) => {
      expect(Object.keys(table)).toEqual([...values]);
      for (const value of values) {
        expect(table[value]?.ja, value).toMatch(/\S/);
        expect(table[value]?.en, value).toMatch(/\S/);
      }
    },
  );
});

describe("characters that look alike", () => {
  // Each of these has a near twin on the keyboard or in the font; the shown texts use exactly these.
  it.each([
    ["multiplication sign", pageSizeLabels.shinsho.en, "(112\u00d7174)"],
    ["wave dash", stageNotes.tree.ja, "weight 1\u301c5"],
    ["en dash", stageNotes.tree.en, "weight 1\u20135"],
    ["em dash", stageNotes.story.en, "yet** \u2014 no"],
    ["full-width brackets", balloonTypeLabels.mono.ja, "\uff08\u8aac\u660e\uff09"],
    ["katakana middle dot", cameraLabel({ shot: "bust", angle: "eye-level" }, "ja"), "\u30fb"],
  ])("%s", (_name, text, part) => {
    expect(text).toContain(part);
  });
});

describe("getters", () => {
  afterEach(() => setCurrentLang("ja"));

  it("joins a camera's shot and angle with the language's separator", () => {
    const camera = { shot: "hands-close-up", angle: "eye-level" } as const;
    expect(cameraLabel(camera, "ja")).toBe("手元のクローズアップ・水平");
    expect(cameraLabel(camera, "en")).toBe("Hands close-up · Eye level");
  });

  it("joins effect and reserve lists in list order", () => {
    expect(effectsLabel([], "ja")).toBe("");
    expect(effectsLabel(["focus-lines", "dust-cloud"], "ja")).toBe("集中線、土煙");
    expect(effectsLabel(["focus-lines", "dust-cloud"], "en")).toBe("Focus lines, Dust cloud");
    expect(reserveLabel(["top-left", "bottom"], "ja")).toBe("左上と下部");
    expect(reserveLabel(["top-left", "bottom"], "en")).toBe("Top left and Bottom");
  });

  it("follows the current language unless one is given", () => {
    expect(shotLabel("bust")).toBe("バストアップ");
    setCurrentLang("en");
    expect(shotLabel("bust")).toBe("Bust shot");
    expect(pageSizeLabel("shinsho")).toBe("Shinsho (112×174)");
    expect(bindingLabel("rtl")).toBe("Right-to-left");
    expect(flowLabel("vertical", "ja")).toBe("縦書き");
    expect(pageSizeLabel("shinsho", "ja")).toBe("新書判");
  });
});
