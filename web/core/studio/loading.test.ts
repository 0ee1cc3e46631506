// Opening the studio and switching between works.

import { describe, expect, it } from "vitest";
import { makeStudio, settle } from "./testing/harness";
import {
  h,
  s,
  first,
  second,
  idOf,
  tooShort,
  sha,
  eventOf,
  freshStudioEachTest,
  replaceStudio,
} from "./testing/session";

freshStudioEachTest();

describe("init", () => {
  it("loads the events and the store path, then asks whether art is available", async () => {
    await h.store.inner.append([eventOf(first.id), eventOf(second.id)]);
    replaceStudio({ ...h, ...makeStudio({ store: h.store, storePath: async () => "/data/events.sqlite3" }) });
    await h.studio.init();
    expect(s().events).toHaveLength(1);
    expect(s().storePath).toBe("/data/events.sqlite3");
    expect(s().artAvailable).toBe(true);
  });

  it("asks about art only once both loads have answered", async () => {
    h.store.hold = true;
    const done = h.studio.init();
    await settle();
    expect(h.images.availableCalls).toBe(0);
    h.store.release();
    await done;
    expect(h.images.availableCalls).toBe(1);
  });

  it("keeps the store path null without one and learns that art is unavailable", async () => {
    h.images.availableAnswer = async () => false;
    await h.studio.init();
    expect(s().storePath).toBeNull();
    expect(s().artAvailable).toBe(false);
  });

  it("shows a failed load and leaves the rest unknown", async () => {
    h.store.failWith = new Error("ディスクが読めない");
    await h.studio.init();
    expect(s().error).toBe("記録を読めませんでした: ディスクが読めない");
    expect(s().artAvailable).toBeNull();
    expect(h.images.availableCalls).toBe(0);
  });

  it("shows a failed availability question although the events arrived", async () => {
    await h.store.inner.append([eventOf(first.id)]);
    h.images.availableAnswer = async () => Promise.reject("codex probe failed");
    await h.studio.init();
    expect(s().events).toHaveLength(1);
    expect(s().artAvailable).toBeNull();
    expect(s().error).toBe("記録を読めませんでした: codex probe failed");
  });

  it("keeps events stored while the load was on its way", async () => {
    await h.store.inner.append([eventOf(first.id)]);
    h.store.hold = true;
    const loading = h.studio.init();
    await settle();
    h.store.hold = false;
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(s().events).toHaveLength(1);
    h.store.release();
    await loading;
    expect(s().events.map((e) => e.type)).toEqual(["issue_accepted", "issue_accepted"]);
    expect(new Set(s().events.map((e) => e.id)).size).toBe(2);
  });

  it("drops the loaded events when another work was chosen meanwhile", async () => {
    await h.store.inner.append([eventOf(first.id)]);
    h.store.hold = true;
    const loading = h.studio.init();
    const switching = h.studio.selectWork(second.id);
    h.store.release(0);
    await loading;
    expect(s().nemu).toBe(second);
    expect(s().events).toEqual([]);
    h.store.release(0);
    await switching;
    expect(s().events).toEqual([]);
    expect(s().artAvailable).toBe(true);
  });
});

describe("selectWork", () => {
  it("resets the per-work view and keeps everything else", async () => {
    const { studio } = h;
    studio.selectStage("letter");
    studio.setTwoPage(false);
    studio.selectSpread(3);
    studio.selectPanel(idOf("p1-2"));
    studio.selectLetter({ pageNo: 1, label: "p1-2", kind: "balloon", index: 0 });
    studio.toggleChat();
    studio.setReaderTheme("dark");
    await studio.decideIssue(1, tooShort, "accepted");
    h.studio.state.update((st) => ({ ...st, art: { k: sha }, error: "old" }));
    const before = s();
    await h.store.inner.append([eventOf(second.id)]);
    await studio.selectWork(second.id);
    expect(s()).toMatchObject({
      nemu: second,
      spread: 0,
      panel: null,
      spot: null,
      letter: null,
      decided: {},
      stage: "letter",
      twoPage: false,
      chat: false,
      readerTheme: "dark",
      art: { k: sha },
      error: "old",
    });
    expect(s().report.total).toBe(0);
    expect(s().messages).toBe(before.messages);
    expect(s().events).toHaveLength(1);
  });

  it("ignores an unknown id and the current work, loading nothing", async () => {
    const before = s();
    await h.studio.selectWork(first.id);
    await h.studio.selectWork("0199f4c0-0000-7000-8000-000000000bad");
    expect(s()).toBe(before);
    expect(h.store.loads).toEqual([]);
  });

  it("brings a work back as laid out, without the edits made before", async () => {
    await h.studio.changeLetter({ pageNo: 1, label: "p1-2", kind: "balloon", index: 0 }, { kind: "text", text: "x" });
    expect(s().nemu).not.toBe(first);
    await h.studio.selectWork(second.id);
    await h.studio.selectWork(first.id);
    expect(s().nemu).toBe(first);
  });

  it("applies only the load of the visit still on screen", async () => {
    await h.store.inner.append([eventOf(second.id)]);
    h.store.hold = true;
    const toSecond = h.studio.selectWork(second.id);
    const back = h.studio.selectWork(first.id);
    h.store.release(0);
    await toSecond;
    expect(s().nemu).toBe(first);
    expect(s().events).toEqual([]);
    h.store.release(0);
    await back;
    expect(s().events).toEqual([]);
  });

  it("shows a failed load only while that work is shown", async () => {
    h.store.failWith = new Error("locked");
    await h.studio.selectWork(second.id);
    expect(s().error).toBe("記録を読めませんでした: locked");
    h.studio.dismissError();
    h.store.failWith = null;
    h.store.hold = true;
    const left = h.studio.selectWork(first.id);
    h.store.hold = false;
    await h.studio.selectWork(second.id);
    h.store.failHeld(new Error("late"));
    await left;
    expect(s().error).toBeNull();
  });
});
