// Editing balloons and sound effects.

import { describe, expect, it } from "vitest";
import { chatTexts } from "./chat";
import { settle } from "./testing/harness";
import { h, s, lastMessage, stored, second, freshStudioEachTest } from "./testing/session";

freshStudioEachTest();

describe("changeLetter", () => {
  const p11 = { pageNo: 1, label: "p1-1", kind: "balloon", index: 0 } as const;
  const p12 = { pageNo: 1, label: "p1-2", kind: "balloon", index: 0 } as const;
  const p21sfx = { pageNo: 2, label: "p2-1", kind: "sfx", index: 0 } as const;
  const balloonOf = (ref: typeof p11 | typeof p12) =>
    s().nemu.pages[0]!.panels.find((p) => p.label === ref.label)!.balloons![0]!;

  it("records a move, then moves the balloon, rechecks the page and says so", async () => {
    await h.studio.changeLetter(p11, { kind: "place", at: [0.01, 0.01] });
    const [event] = await stored();
    expect(event).toMatchObject({
      context: "lettering",
      type: "letter_placed",
      payload: { pageNo: 1, label: "p1-1", index: 0, kind: "balloon", from: [0.25, 0.62], to: [0.01, 0.01] },
    });
    expect(balloonOf(p11).at).toEqual([0.01, 0.01]);
    expect(s().report.pages[0]!.issues.map((i) => i.code)).toEqual(["bleed-balloon-outside"]);
    expect(lastMessage()).toMatchObject({ text: chatTexts.letterMoved.ja, stage: "letter" });
    expect(s().events).toHaveLength(1);
  });

  it("posts nothing for text, type and tail changes", async () => {
    await h.studio.changeLetter(p12, { kind: "text", text: "まさか" });
    await h.studio.changeLetter(p12, { kind: "type", type: "spiky" });
    await h.studio.changeLetter(p12, { kind: "tail", tail: null });
    expect(h.store.appendedTypes()).toEqual(["speech_written", "balloon_type_changed", "tail_aimed"]);
    expect(balloonOf(p12)).toMatchObject({ text: "まさか", type: "spiky", tail: null });
    expect(s().messages).toHaveLength(2);
  });

  it("refuses a type for a sound effect and records nothing", async () => {
    const before = s().nemu;
    await h.studio.changeLetter(p21sfx, { kind: "type", type: "normal" });
    expect(s().error).toBe("書き文字に type は無い");
    expect(h.store.appends).toEqual([]);
    expect(s().nemu).toBe(before);
    await h.studio.changeLetter(p21sfx, { kind: "place", at: [0.5, 0.5] });
    expect((await stored())[0]!.payload).toMatchObject({ kind: "sfx" });
  });

  it("names a letter that is not there", async () => {
    await h.studio.changeLetter({ ...p12, index: 3 }, { kind: "text", text: "x" });
    expect(s().error).toBe("写植が見つかりません: p1-2 / balloon[3]");
    expect(h.store.appends).toEqual([]);
  });

  it("keeps the document when the store refuses the record", async () => {
    h.store.failWith = new Error("disk full");
    const before = s().nemu;
    await h.studio.changeLetter(p11, { kind: "place", at: [0.5, 0.5] });
    expect(s().nemu).toBe(before);
    expect(s().error).toBe("記録できませんでした: disk full");
    expect(s().messages).toHaveLength(2);
  });

  it("keeps both of two edits stored in either order", async () => {
    h.store.hold = true;
    const text = h.studio.changeLetter(p12, { kind: "text", text: "来るのか" });
    const move = h.studio.changeLetter(p12, { kind: "place", at: [0.4, 0.4] });
    const other = h.studio.changeLetter(p11, { kind: "text", text: "最終回" });
    await settle();
    h.store.release(1);
    h.store.release(1);
    h.store.release(0);
    await Promise.all([text, move, other]);
    expect(balloonOf(p12)).toMatchObject({ text: "来るのか", at: [0.4, 0.4] });
    expect(balloonOf(p11).text).toBe("最終回");
  });

  it("does not bring the old work back when an edit is stored after a switch", async () => {
    h.store.hold = true;
    const editing = h.studio.changeLetter(p12, { kind: "place", at: [0.4, 0.4] });
    const switching = h.studio.selectWork(second.id);
    h.store.release(0);
    await editing;
    expect(s().nemu).toBe(second);
    expect(s().messages).toHaveLength(2);
    h.store.release(0);
    await switching;
    expect(s().nemu).toBe(second);
  });
});
