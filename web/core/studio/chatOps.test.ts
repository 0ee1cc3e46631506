// The chat: lines said to the studio, its replies, and taking a proposal.

import { describe, expect, it } from "vitest";
import { aiActor } from "../events";
import type { Lang } from "../texts";
import { appTexts } from "../texts";
import { chatText, chatTexts, reasonPillKeys } from "./chat";
import { settle } from "./testing/harness";
import { h, s, texts, lastMessage, stored, first, second, idOf, eventOf, freshStudioEachTest } from "./testing/session";

freshStudioEachTest();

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

describe("what the composer offers", () => {
  // The placeholder's quoted examples in its order, each with the answer it is there to show.
  const exampleAnswers = [chatTexts.checked, chatTexts.letterShown, chatTexts.shareShown];
  const examplesOf = (lang: Lang) =>
    [...appTexts.composerExample[lang].matchAll(/[「“]([^」”]+)[」”]/g)].map((match) => match[1]!);
  const offers = (lang: Lang) => [
    ...examplesOf(lang).map((line, i) => ({ line, answer: exampleAnswers[i]?.[lang] })),
    ...reasonPillKeys.map((key) => ({ line: appTexts[key][lang], answer: chatTexts.rejected[lang] })),
  ];

  it.each(["ja", "en"] as const)("gets each line its own answer in %s", async (lang) => {
    h.studio.setLang(lang);
    expect(examplesOf(lang)).toHaveLength(exampleAnswers.length);
    for (const { line, answer } of offers(lang)) {
      await h.studio.say(line);
      const { text } = lastMessage();
      expect({ line, answer: text.slice(0, answer!.length) }).toEqual({ line, answer });
      expect(text).not.toBe(chatTexts.fallback[lang]);
    }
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
