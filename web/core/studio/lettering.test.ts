import { describe, expect, it } from "vitest";
import {
  applyLetterEdit,
  findLetter,
  LetterEditError,
  LetterNotFoundError,
  letterPlace,
  type LetterRef,
} from "./lettering";
import { tinyWork } from "./testing/fixtures";

const balloonRef: LetterRef = { pageNo: 1, label: "p1-2", kind: "balloon", index: 1 };
const sfxRef: LetterRef = { pageNo: 1, label: "p1-2", kind: "sfx", index: 0 };

describe("findLetter", () => {
  it("finds balloons and sound effects by page number, label, list and index", () => {
    const work = tinyWork();
    expect(findLetter(work, balloonRef)?.text).toBe("ふう");
    expect(findLetter(work, sfxRef)?.text).toBe("ザッ");
  });

  it.each([
    { ...balloonRef, pageNo: 3 },
    { ...balloonRef, label: "p9-9" },
    { ...balloonRef, index: 2 },
    { ...balloonRef, index: -1 },
    { ...sfxRef, label: "p1-4" },
  ])("finds nothing for %j", (ref) => {
    expect(findLetter(tinyWork(), ref)).toBeNull();
  });
});

describe("applyLetterEdit", () => {
  it("changes only the edited entry of the edited panel, never the given work", () => {
    const work = tinyWork();
    const before = JSON.stringify(work);
    const next = applyLetterEdit(work, balloonRef, { kind: "place", at: [0.2, 0.3] });
    expect(JSON.stringify(work)).toBe(before);
    expect(next.pages[0]!.panels[1]!.balloons).toEqual([
      work.pages[0]!.panels[1]!.balloons![0],
      { text: "ふう", at: [0.2, 0.3], type: "normal", tail: null },
    ]);
    expect(next.pages[0]!.panels[0]).toBe(work.pages[0]!.panels[0]);
    expect(next.pages[1]).toBe(work.pages[1]);
    expect(next.pages[0]!.panels[1]!.sfx).toBe(work.pages[0]!.panels[1]!.sfx);
  });

  it.each([
    [{ kind: "text", text: "はあ" }, { text: "はあ" }],
    [{ kind: "type", type: "spiky" }, { type: "spiky" }],
    [{ kind: "tail", tail: null }, { tail: null }],
    [{ kind: "tail", tail: "left" }, { tail: "left" }],
  ] as const)("applies %j to a balloon", (edit, fields) => {
    const next = applyLetterEdit(tinyWork(), { ...balloonRef, index: 0 }, edit);
    expect(next.pages[0]!.panels[1]!.balloons![0]).toEqual({
      ...tinyWork().pages[0]!.panels[1]!.balloons![0],
      ...fields,
    });
  });

  it("moves and rewrites sound effects but refuses type and tail", () => {
    const moved = applyLetterEdit(tinyWork(), sfxRef, { kind: "place", at: [0.1, 0.1] });
    expect(moved.pages[0]!.panels[1]!.sfx![0]).toEqual({ text: "ザッ", at: [0.1, 0.1], size: 0.2, rot: -5 });
    const retyped = () => applyLetterEdit(tinyWork(), sfxRef, { kind: "type", type: "normal" });
    expect(retyped).toThrow(LetterEditError);
    expect(retyped).toThrow("書き文字に type は無い");
    expect(() => applyLetterEdit(tinyWork(), sfxRef, { kind: "tail", tail: null })).toThrow("書き文字に tail は無い");
  });

  it("names a missing letter in its error", () => {
    const ref: LetterRef = { pageNo: 1, label: "p1-2", kind: "balloon", index: 3 };
    const edit = () => applyLetterEdit(tinyWork(), ref, { kind: "text", text: "x" });
    expect(edit).toThrow(LetterNotFoundError);
    expect(edit).toThrow("写植が見つかりません: P.1 / p1-2 / balloon[3]");
    expect(() => applyLetterEdit(tinyWork(), { ...ref, label: "p7-1" }, { kind: "text", text: "x" })).toThrow(
      LetterNotFoundError,
    );
    expect(() => applyLetterEdit(tinyWork(), { ...sfxRef, label: "p1-4" }, { kind: "text", text: "x" })).toThrow(
      "写植が見つかりません: P.1 / p1-4 / sfx[0]",
    );
    expect(letterPlace(ref)).toBe("p1-2 / balloon[3]");
    try {
      edit();
    } catch (e) {
      expect((e as Error).name).toBe("LetterNotFoundError");
    }
  });
});
