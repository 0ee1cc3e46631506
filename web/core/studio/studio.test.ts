// The studio as a whole: what a new one holds, and switching the language.

import { describe, expect, it } from "vitest";
import { currentLang } from "../texts";
import { chatTexts } from "./chat";
import { makeStudio } from "./testing/harness";
import { h, s, texts, first, freshStudioEachTest, replaceStudio } from "./testing/session";

freshStudioEachTest();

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
    replaceStudio(makeStudio({ initialLang: "en" }));
    expect(currentLang()).toBe("en");
    expect(s().lang).toBe("en");
    expect(s().messages[0]!.text).toBe(chatTexts.openingAsk.en);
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
