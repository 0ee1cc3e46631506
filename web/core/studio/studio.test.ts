import { beforeEach, describe, expect, it } from "vitest";
import { artFailureText } from "../art";
import type { Issue } from "../check";
import { aiActor, makeEvent, userActor, type EventRecord } from "../events";
import { laidOutSamples } from "../samples";
import { currentLang, setCurrentLang } from "../texts";
import { chatText, chatTexts } from "./chat";
import { visiblePageReportOf } from "./state";
import { rejectedJobNote } from "./studio";
import { countingFactory, makeStudio, settle, type Harness } from "./testing/harness";

const first = laidOutSamples[0]!;
const second = laidOutSamples[1]!;
const idOf = (label: string, work = first) => work.pages.flatMap((p) => p.panels).find((p) => p.label === label)!.id;

const tooShort: Issue = { code: "panel-too-short", panel: "p1-3", heightMm: 12 };
const pageWide: Issue = { code: "panels-too-few", panels: 3 };
const sha = "ab".repeat(32);

let h: Harness;
const s = () => h.studio.state.getState();
const texts = () => s().messages.map((m) => m.text);
const lastMessage = () => s().messages.at(-1)!;
const stored = async (workId = first.id) => h.store.inner.load(workId);

const outside = countingFactory(1);

function eventOf(workId: string, actor = userActor): EventRecord {
  return makeEvent(outside, { workId, context: "check", type: "issue_accepted", actor, payload: {} });
}

beforeEach(() => {
  setCurrentLang("ja");
  h = makeStudio();
});

describe("a new studio", () => {
  it("starts on the first sample with every field at its initial value", () => {
    const state = s();
    expect(state).toMatchObject({
      runtime: "browser",
      lang: "ja",
      storePath: null,
      decided: {},
      letter: null,
      queue: [],
      art: {},
      artUrls: {},
      artAvailable: null,
      stage: "layout",
      spread: 0,
      twoPage: true,
      panel: null,
      spot: null,
      chat: true,
      reader: false,
      readerTheme: "white",
      toc: false,
      events: [],
      error: null,
    });
    expect(state.nemu).toBe(first);
    expect(state.report.total).toBe(0);
    expect(state.messages.map((m) => m.text)).toEqual([chatTexts.openingAsk.ja, chatTexts.openingReply.ja]);
    expect(Object.keys(state)).toEqual([
      "runtime",
      "lang",
      "storePath",
      "nemu",
      "report",
      "decided",
      "letter",
      "queue",
      "art",
      "artUrls",
      "artAvailable",
      "stage",
      "spread",
      "twoPage",
      "panel",
      "spot",
      "chat",
      "reader",
      "readerTheme",
      "toc",
      "messages",
      "events",
      "error",
    ]);
  });

  it("makes the initial language current before writing the opening", () => {
    h = makeStudio({ initialLang: "en" });
    expect(currentLang()).toBe("en");
    expect(s().lang).toBe("en");
    expect(s().messages[0]!.text).toBe(chatTexts.openingAsk.en);
  });
});

describe("init", () => {
  it("loads the events and the store path, then asks whether art is available", async () => {
    await h.store.inner.append([eventOf(first.id), eventOf(second.id)]);
    h = { ...h, ...makeStudio({ store: h.store, storePath: async () => "/data/events.sqlite3" }) };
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

describe("navigation", () => {
  it("steps through the spreads without leaving them", () => {
    h.studio.stepSpread(1);
    expect(s().spread).toBe(1);
    h.studio.stepSpread(5);
    expect(s().spread).toBe(2);
    h.studio.stepSpread(1);
    expect(s().spread).toBe(2);
    h.studio.stepSpread(-10);
    expect(s().spread).toBe(0);
    h.studio.setTwoPage(false);
    h.studio.stepSpread(9);
    expect(s().spread).toBe(3);
  });

  it("gives the report of the page on screen as the spread moves", () => {
    const pageNos = first.pages.map((p) => p.page);
    h.studio.setTwoPage(false);
    h.studio.goToPage(1);
    expect(visiblePageReportOf(s())?.page).toBe(pageNos[1]);
    h.studio.goToPage(3);
    expect(visiblePageReportOf(s())?.page).toBe(pageNos[3]);
    expect(visiblePageReportOf({ ...s(), report: { pages: [], document: [], total: 0 } })).toBeNull();
  });

  it("closes the reader's contents when moving or opening the reader", () => {
    h.studio.toggleToc();
    expect(s().toc).toBe(true);
    h.studio.goToPage(3);
    expect(s()).toMatchObject({ spread: 2, toc: false });
    h.studio.toggleToc();
    h.studio.selectSpread(1);
    expect(s()).toMatchObject({ spread: 1, toc: false });
    h.studio.toggleToc();
    h.studio.setReader(true);
    expect(s()).toMatchObject({ reader: true, toc: false });
    h.studio.toggleToc();
    h.studio.toggleToc();
    expect(s().toc).toBe(false);
  });

  it("keeps the page in view when switching between one and two pages", () => {
    h.studio.selectSpread(1); // pages 2 and 3; page 2 is read first
    h.studio.setTwoPage(false);
    expect(s()).toMatchObject({ twoPage: false, spread: 1 });
    h.studio.selectSpread(2); // page 3 alone
    h.studio.setTwoPage(true);
    expect(s()).toMatchObject({ twoPage: true, spread: 1 });
    h.studio.goToPage(3);
    h.studio.setTwoPage(false);
    expect(s().spread).toBe(3);
  });

  it("reveals an issue's first panel on its page in the check stage", () => {
    h.studio.revealIssue(3, { code: "stacking-order", lower: "p3-2", upper: "p3-1" });
    expect(s()).toMatchObject({ stage: "check", spread: 1, panel: idOf("p3-2"), spot: idOf("p3-2") });
    h.studio.clearSpot();
    expect(s().spot).toBeNull();
  });

  it("opens only the stage and the page for an issue that names no panel", () => {
    h.studio.selectPanel(idOf("p1-1"));
    h.studio.revealIssue(4, pageWide);
    expect(s()).toMatchObject({ stage: "check", spread: 2, panel: idOf("p1-1"), spot: null });
    h.studio.revealIssue(9, { code: "panel-absent", panel: "p9-9" });
    expect(s()).toMatchObject({ spread: 2, panel: idOf("p1-1") });
  });

  it("sets the simple fields as given", () => {
    const { studio } = h;
    studio.selectStage("press");
    studio.selectPanel(idOf("p2-1"));
    studio.setReaderTheme("cream");
    studio.toggleChat();
    h.studio.state.update((st) => ({ ...st, error: "x" }));
    studio.dismissError();
    expect(s()).toMatchObject({ stage: "press", panel: idOf("p2-1"), readerTheme: "cream", chat: false, error: null });
  });
});

describe("setLang", () => {
  it("rewrites the untaken opening in the new language and remembers the choice", () => {
    const before = s().messages;
    h.studio.setLang("en");
    expect(currentLang()).toBe("en");
    expect(h.saved).toEqual(["en"]);
    expect(s().lang).toBe("en");
    expect(texts()).toEqual([chatTexts.openingAsk.en, chatTexts.openingReply.en]);
    expect(s().messages[1]!.proposal!.acts).toEqual(["Go with this split", "I want more room"]);
    expect(s().messages.map((m) => m.id)).not.toEqual(before.map((m) => m.id));
  });

  it("leaves every message as written once anything else was posted", async () => {
    await h.studio.say("こんにちは");
    const before = s().messages;
    h.studio.setLang("en");
    expect(s().messages).toBe(before);
  });

  it("leaves the opening as written once its proposal was taken", async () => {
    const reply = s().messages[1]!;
    await h.studio.take(reply.id, "もう少し間が欲しい");
    h.studio.setLang("en");
    expect(s().messages[1]!.text).toBe(chatTexts.openingReply.ja);
  });
});

describe("decideIssue", () => {
  it("records the decision once, marks it decided and says so", async () => {
    h.studio.state.update((st) => ({ ...st, error: "an earlier failure" }));
    await h.studio.decideIssue(1, tooShort, "accepted");
    await h.studio.decideIssue(1, tooShort, "dismissed", "no");
    const events = await stored();
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject({
      workId: first.id,
      context: "check",
      type: "issue_accepted",
      schemaVersion: 1,
      actor: { kind: "user" },
      payload: { pageNo: 1, code: "panel-too-short", panels: ["p1-3"] },
    });
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
    expect(s().events).toEqual(events);
    expect(s().error).toBeNull();
    expect(lastMessage()).toMatchObject({ me: false, text: chatTexts.issueAccepted.ja, stage: "check" });
    expect(s().messages).toHaveLength(3);
  });

  it("records a dismissal with its reason as given", async () => {
    await h.studio.decideIssue(2, pageWide, "dismissed", "  わざと ");
    expect((await stored())[0]!.payload).toEqual({ pageNo: 2, code: "panels-too-few", why: "  わざと " });
    expect(s().decided).toEqual({ "2:panels-too-few:": "dismissed" });
    expect(lastMessage().text).toBe(chatTexts.issueDismissed.ja);
  });

  it("appends once when asked twice before the first record is stored", async () => {
    h.store.hold = true;
    const one = h.studio.decideIssue(1, tooShort, "accepted");
    const two = h.studio.decideIssue(1, tooShort, "dismissed");
    await two;
    expect(h.store.appends).toHaveLength(1);
    h.store.release();
    await one;
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
    expect(s().messages).toHaveLength(3);
  });

  it("frees the key again when the append fails", async () => {
    h.store.hold = true;
    const one = h.studio.decideIssue(1, tooShort, "accepted");
    await settle();
    h.store.failHeld(new Error("disk full"));
    await one;
    expect(s().error).toBe("記録できませんでした: disk full");
    expect(s().decided).toEqual({});
    expect(s().messages).toHaveLength(2);
    h.store.hold = false;
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
    expect(s().error).toBeNull();
  });

  it("changes nothing in the work on screen when stored after a switch", async () => {
    h.store.hold = true;
    const deciding = h.studio.decideIssue(1, tooShort, "accepted");
    const switching = h.studio.selectWork(second.id);
    h.store.release(0); // the decision's append
    await deciding;
    expect(s().nemu).toBe(second);
    expect(s().decided).toEqual({});
    expect(s().events).toEqual([]);
    expect(s().messages).toHaveLength(2);
    h.store.release(0);
    await switching;
    expect(s().events).toEqual([]);
    expect(await stored(first.id)).toHaveLength(1);
    // The other work's same issue is its own decision.
    h.store.hold = false;
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
  });

  it("makes every issue decidable again after coming back to a work", async () => {
    await h.studio.decideIssue(1, tooShort, "accepted");
    await h.studio.selectWork(second.id);
    await h.studio.selectWork(first.id);
    expect(s().decided).toEqual({});
    expect(s().events).toHaveLength(1);
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(await stored()).toHaveLength(2);
  });
});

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

describe("requestArt", () => {
  const ok = { ok: true as const, sha256: sha, bytes: 2048, model: "codex" };

  it("runs a job, records the art, reads it back and files it under the work", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    expect(s().queue).toMatchObject([{ label: "p1-2", rough: true, pageNo: 1, state: "running" }]);
    const job = s().queue[0]!;
    expect(job.mark).toBe(`quillmar-p1-2-${job.id.slice(-8)}`);
    expect(lastMessage()).toMatchObject({ text: chatTexts.artAsking.ja, stage: "rough" });
    expect(Object.keys(h.images.requests[0]!)).toEqual(["prompt", "mark"]);
    expect(h.images.requests[0]!.prompt.endsWith(`\n印: ${job.mark}`)).toBe(true);
    h.images.generations[0]!.resolve(ok);
    await settle();
    expect(h.images.reads.map((r) => r.sha256)).toEqual([sha]);
    h.images.reads[0]!.answer.resolve("data:image/png;base64,AAAA");
    await asking;
    const [event] = await stored();
    expect(event).toMatchObject({
      context: "art",
      type: "art_generated",
      actor: { kind: "ai", model: "codex" },
      payload: { pageNo: 1, label: "p1-2", rough: true, sha256: sha, bytes: 2048, mark: job.mark },
    });
    expect(s().queue[0]!.state).toBe("done");
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().artUrls).toEqual({ [sha]: "data:image/png;base64,AAAA" });
    expect(lastMessage()).toMatchObject({ model: "codex", text: chatTexts.artDone.ja, stage: "rough" });
  });

  it("sends the prompt that promptFor shows, but for the mark", async () => {
    const shown = h.studio.promptFor("p1-5", false)!;
    void h.studio.requestArt("p1-5", false);
    const sent = h.images.requests[0]!.prompt;
    const [shownBody, shownMark] = [shown.slice(0, shown.lastIndexOf("\n")), shown.slice(shown.lastIndexOf("\n") + 1)];
    expect(sent.slice(0, sent.lastIndexOf("\n"))).toBe(shownBody);
    expect(shownMark).toBe("印: <この走行の印>");
    expect(lastMessage()).toMatchObject({ text: chatTexts.artAskingFinal.ja, stage: "final" });
    expect(h.studio.promptFor("p9-9", true)).toBeNull();
  });

  it("explains a refused run, records it and ends the job failed", async () => {
    const asking = h.studio.requestArt("p1-2", false);
    h.images.generations[0]!.resolve({ ok: false, kind: "refused", said: "policy  says\nno", limitPercent: 97.4 });
    await asking;
    await settle();
    const [event] = await stored();
    expect(event).toMatchObject({
      type: "art_refused",
      actor: { kind: "ai", model: "codex" },
      payload: { pageNo: 1, label: "p1-2", rough: false, kind: "refused", said: "policy  says\nno" },
    });
    expect(s().queue[0]).toMatchObject({ state: "failed", note: "refused" });
    expect(lastMessage()).toMatchObject({
      model: "codex",
      stage: "final",
      text: artFailureText("refused", "policy  says\nno", 97.4, "ja"),
    });
  });

  it("fails the job and explains it even when the refusal cannot be stored", async () => {
    h.store.failWith = new Error("locked");
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve({ ok: false, kind: "unavailable", said: "", limitPercent: null });
    await asking;
    await settle();
    expect(s().queue[0]).toMatchObject({ state: "failed", note: "unavailable" });
    expect(lastMessage().text).toContain("scripts/run-studio.sh");
    expect(s().error).toBe("記録できませんでした: locked");
  });

  it("does not show art whose record was not stored", async () => {
    h.store.failWith = new Error("locked");
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve(ok);
    await asking;
    expect(s().queue[0]).toMatchObject({ state: "failed", note: "store-failed" });
    expect(h.images.reads).toEqual([]);
    expect(s().art).toEqual({});
    expect(lastMessage().text).toBe(chatTexts.artAsking.ja);
    expect(s().error).toBe("記録できませんでした: locked");
  });

  it.each(["generate", "read"] as const)("ends the job failed when %s is rejected outright", async (call) => {
    const asking = h.studio.requestArt("p1-2", true);
    if (call === "generate") {
      h.images.generations[0]!.reject("quil_art_generate: bad arguments");
    } else {
      h.images.generations[0]!.resolve(ok);
      await settle();
      h.images.reads[0]!.answer.reject("quil_art_read: bad arguments");
    }
    await asking;
    expect(s().queue[0]).toMatchObject({ state: "failed", note: rejectedJobNote });
    expect(s().queue.some((j) => j.state === "running")).toBe(false);
    expect(s().error).toBe(`quil_art_${call}: bad arguments`);
    expect(s().art).toEqual({});
  });

  it("files the key without a URL when the image cannot be read back", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.resolve(null);
    await asking;
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().artUrls).toEqual({});
  });

  it("ignores a second request for a job still running; the other kind gets its own", async () => {
    void h.studio.requestArt("p1-2", true);
    void h.studio.requestArt("p1-2", true);
    void h.studio.requestArt("p1-2", false);
    expect(s().queue.map((j) => j.rough)).toEqual([true, false]);
    expect(h.images.requests).toHaveLength(2);
    expect(s().messages).toHaveLength(4);
  });

  it("names a panel that is not in the work and queues nothing", async () => {
    await h.studio.requestArt("p9-9", true);
    expect(s().error).toBe("そのコマが見つかりません: p9-9");
    expect(s().queue).toEqual([]);
  });

  it("keeps the failed job beside its successful retry", async () => {
    const one = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve({ ok: false, kind: "no-tool", said: "", limitPercent: null });
    await one;
    const two = h.studio.requestArt("p1-2", true);
    h.images.generations[1]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.resolve("data:x");
    await two;
    expect(s().queue.map((j) => j.state)).toEqual(["failed", "done"]);
  });

  it("keeps its own work when another was chosen while the agent ran", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    await h.studio.selectWork(second.id);
    h.images.generations[0]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.resolve("data:x");
    await asking;
    expect((await stored(first.id)).map((e) => e.type)).toEqual(["art_generated"]);
    expect(s().events).toEqual([]);
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().nemu).toBe(second);
  });
});

describe("exportPress", () => {
  it("records the sheet, the pages and this work's art, then says so", async () => {
    h.studio.state.update((st) => ({
      ...st,
      art: {
        [`${first.id}:p1-2:rough`]: "bb",
        [`${first.id}:p1-2:final`]: "aa",
        [`${first.id}:p1-3:final`]: "bb",
        [`${second.id}:p1-2:rough`]: "cc",
      },
    }));
    await h.studio.exportPress();
    await settle();
    const [event] = await stored();
    expect(event).toMatchObject({
      context: "press",
      type: "press_exported",
      actor: { kind: "user" },
      payload: { sheetMm: [188, 263], trimMm: [182, 257], bleedMm: 3, pages: 4, art: ["aa", "bb"] },
    });
    expect(lastMessage()).toMatchObject({
      stage: "press",
      text: "入稿用に書き出しました。渡したのは **188×263mm × 4ページ**です。",
    });
    h.studio.setLang("en");
    await h.studio.exportPress();
    expect(lastMessage().text).toBe("Exported for press: **188×263mm × 4 pages**.");
  });

  it("records an empty art list for a work without art and goes on when the store fails", async () => {
    h.store.failWith = new Error("locked");
    await h.studio.exportPress();
    await settle();
    expect(h.store.appends[0]![0]!.payload).toMatchObject({ art: [] });
    expect(lastMessage().stage).toBe("press");
    expect(s().error).toBe("記録できませんでした: locked");
  });
});

describe("the chat", () => {
  it("posts nothing for a blank line", async () => {
    await h.studio.say("   \n ");
    expect(s().messages).toHaveLength(2);
  });

  it.each([
    ["検査して", "check", chatTexts.checked.ja, { gauges: true, flags: true }],
    ["フキダシを見せて", "letter", chatTexts.letterShown.ja, {}],
    ["塗り足しは？", "press", chatTexts.pressShown.ja, {}],
    ["ラフを描いて", "rough", chatTexts.notYet.ja, {}],
  ] as const)("answers %j by opening %s", async (line, stage, text, extra) => {
    await h.studio.say(line);
    expect(s().stage).toBe(stage);
    expect(s().messages.slice(-2)).toMatchObject([
      { me: true, text: line },
      { me: false, text, stage, ...extra },
    ]);
    expect(h.store.appends).toEqual([]);
  });

  it("opens a hidden chat pane when a line is said, so a handed-over question is seen", async () => {
    h.studio.toggleChat();
    expect(s().chat).toBe(false);
    await h.studio.say("   ");
    expect(s().chat).toBe(false);
    await h.studio.say("通れば良いページですか");
    expect(s().chat).toBe(true);
    expect(s().messages.at(-2)).toMatchObject({ me: true, text: "通れば良いページですか" });
  });

  it("answers in the current language and falls back without changing the stage", async () => {
    h.studio.setLang("en");
    await h.studio.say("  hello  ");
    expect(s().messages.slice(-2)).toEqual([
      expect.objectContaining({ me: true, text: "hello" }),
      expect.objectContaining({ me: false, text: chatTexts.fallback.en }),
    ]);
    expect(lastMessage().stage).toBeUndefined();
    expect(s().stage).toBe("layout");
  });

  it("counts the current work's events by actor for the share", async () => {
    await h.store.inner.append([
      eventOf(first.id),
      eventOf(first.id),
      eventOf(first.id),
      eventOf(first.id, aiActor("codex")),
      eventOf(second.id),
    ]);
    await h.studio.init();
    await h.studio.say("分担は？");
    expect(lastMessage().text).toBe(`いまの分担は **人 3 / AI 1** です。${chatTexts.shareTail.ja}`);
    expect(lastMessage().stage).toBeUndefined();
  });

  it("records a rejection of the selected panel and its redraw", async () => {
    h.studio.selectPanel(idOf("p1-2"));
    await h.studio.say(" 弱い ");
    await settle();
    const [rejection, redraw] = await stored();
    expect(s().messages.at(-2)!.text).toBe("［p1-2］弱い");
    expect(rejection).toMatchObject({
      context: "story",
      type: "panel_rejected",
      actor: { kind: "user" },
      payload: { panelId: idOf("p1-2"), reason: "弱い" },
    });
    expect(redraw).toMatchObject({
      context: "art",
      type: "art_regenerated",
      actor: { kind: "ai", model: "gpt-5-codex" },
      payload: { panelId: idOf("p1-2"), reason: "弱い" },
      causationId: rejection!.id,
    });
    expect(Object.keys(redraw!).at(-1)).toBe("causationId");
    expect(lastMessage()).toMatchObject({ model: "gpt-5-codex", text: chatTexts.rejected.ja, stage: "final" });
    expect(s().stage).toBe("final");
    expect(h.images.requests).toEqual([]);
  });

  it("redoes the last panel of the first page when none is selected, in English too", async () => {
    h.studio.setLang("en");
    await h.studio.say("the art does not match the brief");
    expect((await stored())[0]!.payload).toEqual({ panelId: idOf("p1-5"), reason: "the art does not match the brief" });
  });

  it("stops the redo when the rejection is not stored", async () => {
    h.store.failWith = new Error("locked");
    await h.studio.say("描き直して");
    expect(h.store.appendedTypes()).toEqual(["panel_rejected"]);
    expect(texts().at(-1)).toBe("描き直して");
    expect(s().stage).toBe("layout");
    expect(s().error).toBe("記録できませんでした: locked");
  });

  it("answers the redo even when the redraw is not stored", async () => {
    h.store.hold = true;
    const saying = h.studio.say("やり直し");
    await settle();
    h.store.release();
    await saying;
    h.store.failHeld(new Error("locked"));
    await settle();
    expect(h.store.appendedTypes()).toEqual(["panel_rejected", "art_regenerated"]);
    expect(lastMessage().text).toBe(chatTexts.rejected.ja);
    expect(s().error).toBe("記録できませんでした: locked");
  });

  it("shows that there is no panel to redo and keeps the line", async () => {
    h.studio.state.update((st) => ({ ...st, nemu: { ...st.nemu, pages: [] } }));
    await h.studio.say("redo");
    expect(s().error).toBe("描き直すコマがありません。紙面でコマを選んでください");
    expect(texts().at(-1)).toBe("redo");
    expect(h.store.appends).toEqual([]);
  });
});

describe("take", () => {
  const opening = () => s().messages[1]!;

  it("records the opening split when its first act is taken", async () => {
    await h.studio.take(opening().id, "この割りで進める");
    const [event] = await stored();
    expect(event).toMatchObject({
      context: "layout",
      type: "page_divided",
      actor: { kind: "user" },
      payload: { pageNo: 1, panels: 6, lastWeight: 4 },
    });
    expect(opening().proposal!.taken).toBe("この割りで進める");
    expect(s().stage).toBe("tree");
    expect(lastMessage()).toMatchObject({ me: false, text: chatTexts.afterTake.ja, stage: "tree" });
    expect(s().nemu).toBe(first);
    await h.studio.take(opening().id, "この割りで進める");
    expect(await stored()).toHaveLength(1);
    expect(s().messages).toHaveLength(3);
  });

  it("offers a revised split for more room, and records 7 panels when that is taken", async () => {
    await h.studio.take(opening().id, "もう少し間が欲しい");
    expect(await stored()).toEqual([]);
    const revised = lastMessage();
    expect(revised).toMatchObject({ text: chatTexts.afterMoreRoom.ja, stage: "tree" });
    expect(revised.proposal!.acts).toEqual(["これで進める", "やめる"]);
    await h.studio.take(revised.id, "これで進める");
    expect((await stored())[0]!.payload).toEqual({ pageNo: 1, panels: 7, lastWeight: 4 });
  });

  it("answers even the revised card's other act with another revision", async () => {
    await h.studio.take(opening().id, "もう少し間が欲しい");
    await h.studio.take(lastMessage().id, "やめる");
    expect(lastMessage().proposal!.kind).toBe(chatText("proposalTreeFix", "ja"));
    expect(await stored()).toEqual([]);
  });

  it("records once when the first act is pressed twice before it is stored", async () => {
    h.store.hold = true;
    const one = h.studio.take(opening().id, "この割りで進める");
    await h.studio.take(opening().id, "この割りで進める");
    await h.studio.take(opening().id, "もう少し間が欲しい");
    expect(h.store.appends).toHaveLength(1);
    expect(s().messages).toHaveLength(2);
    h.store.release();
    await one;
    expect(s().messages).toHaveLength(3);
  });

  it("files a take stored after a switch under the work it was taken in", async () => {
    h.store.hold = true;
    const taking = h.studio.take(opening().id, "この割りで進める");
    const switching = h.studio.selectWork(second.id);
    h.store.release(0);
    await taking;
    h.store.release(0);
    await switching;
    expect((await stored(first.id)).map((e) => e.type)).toEqual(["page_divided"]);
    expect(s().events).toEqual([]);
    expect(s().nemu).toBe(second);
  });

  it("keeps a take being recorded when the language changes meanwhile", async () => {
    h.store.hold = true;
    const taking = h.studio.take(opening().id, "この割りで進める");
    h.studio.setLang("en");
    h.store.release();
    await taking;
    expect(opening().proposal!.taken).toBe("この割りで進める");
    expect(lastMessage()).toMatchObject({ text: chatTexts.afterTake.en, stage: "tree" });
    h.studio.setLang("ja");
    await h.studio.take(opening().id, "この割りで進める");
    expect(h.store.appendedTypes()).toEqual(["page_divided"]);
  });

  it("leaves the proposal takeable when the record fails", async () => {
    h.store.failWith = new Error("locked");
    await h.studio.take(opening().id, "この割りで進める");
    expect(opening().proposal!.taken).toBeUndefined();
    expect(s().messages).toHaveLength(2);
    expect(s().error).toBe("記録できませんでした: locked");
    h.store.failWith = null;
    await h.studio.take(opening().id, "この割りで進める");
    expect(opening().proposal!.taken).toBe("この割りで進める");
  });

  it("does nothing for a message without a proposal or that is not there", async () => {
    const before = s();
    await h.studio.take(s().messages[0]!.id, "この割りで進める");
    await h.studio.take("nope", "この割りで進める");
    expect(s()).toBe(before);
  });
});
