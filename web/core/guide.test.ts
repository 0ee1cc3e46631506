import { afterEach, describe, expect, it } from "vitest";
import {
  cannedAnswers,
  createGuideChat,
  fallbackReply,
  generalStarters,
  guideMenuPosition,
  guideById,
  guideList,
  handoffReply,
  handoffSlug,
  stageStarters,
  startersFor,
  startersIn,
  type GuideChatState,
} from "./guide";
import { createPlainStore, createReactiveStore } from "./stores";
import { setCurrentLang, type Lang, type TextPair } from "./texts";

afterEach(() => setCurrentLang("ja"));

function idFactory() {
  let n = 0;
  return {
    newId: () => `0199f4c0-da1d-7000-8000-${(++n).toString(16).padStart(12, "0")}`,
    now: () => "2026-01-01T00:00:00.000Z",
  };
}

const makeChat = () => createGuideChat({ createStore: createReactiveStore, factory: idFactory() });
const lastAnswer = (s: GuideChatState) => s.messages.at(-1)!;
const startsWith = (text: string, pair: TextPair, lang: Lang) => text.startsWith(pair[lang]);

type Route = number | "handoff" | "fallback";

// Every offered starter, in both languages, with the answer it reaches.
const starterRoutes: [string, Lang, string, Route][] = [
  ["check", "ja", "この数値は何を測っていますか", 2],
  ["check", "en", "What do these numbers measure?", 2],
  ["check", "ja", "通れば良いページですか", "fallback"],
  ["check", "en", "Does passing make it a good page?", "fallback"],
  ["letter", "ja", "写植はどこで直しますか", "handoff"],
  ["letter", "en", "Where do I edit the lettering?", 0],
  ["press", "ja", "塗り足しはどちら側に付きますか", 5],
  ["press", "en", "Which sides get the bleed?", 5],
  ["tree", "ja", "weight は何に効きますか", 3],
  ["tree", "en", "What does weight affect?", 3],
  ["rough", "ja", "ラフはいつ出せますか", 6],
  ["rough", "en", "When can I get a rough?", 6],
  ["final", "ja", "絵はどうやってコマの形になりますか", 7],
  ["final", "en", "How does the art take the panel's shape?", 7],
  ["any", "ja", "どこで何ができますか", 0],
  ["any", "en", "What can I do, and where?", 0],
  ["any", "ja", "記録はどこに貯まりますか", 1],
  ["any", "en", "Where does the record pile up?", 1],
];

describe("guide routing", () => {
  it("covers every starter of both languages", () => {
    const all = [...Object.values(stageStarters).flat(), ...generalStarters];
    const listed = new Set(starterRoutes.map(([, , q]) => q));
    for (const pair of all) {
      expect(listed).toContain(pair.ja);
      expect(listed).toContain(pair.en);
    }
    expect(starterRoutes).toHaveLength(all.length * 2);
  });

  it.each(starterRoutes)("%s starter (%s) %j", async (_stage, lang, question, route) => {
    setCurrentLang(lang);
    const chat = makeChat();
    await chat.send(question);
    const [asked, answer] = chat.state.getState().messages;
    expect(asked).toMatchObject({ role: "user", text: question });
    expect(answer?.role).toBe("assistant");
    if (typeof route === "number") {
      expect(answer?.text).toBe(cannedAnswers[route]!.text[lang]);
      expect(answer).not.toHaveProperty("handoff");
    } else {
      const reply = route === "handoff" ? handoffReply : fallbackReply;
      expect(startsWith(answer!.text, reply, lang)).toBe(true);
      expect(answer?.handoff).toBe(question);
    }
  });

  it("matches Latin letters regardless of case and answers in the current language", async () => {
    setCurrentLang("en");
    const chat = makeChat();
    await chat.send("WHAT CAN I do here");
    expect(lastAnswer(chat.state.getState()).text).toBe(cannedAnswers[0]!.text.en);
  });

  it("tests the hand-over pattern before the canned answers", async () => {
    const chat = makeChat();
    await chat.send("このコマの構図を検査して"); // 構図 (hand-over) and 検査 (the check answer)
    const answer = lastAnswer(chat.state.getState());
    expect(startsWith(answer.text, handoffReply, "ja")).toBe(true);
  });
});

describe("createGuideChat", () => {
  it("starts closed, with the default guide and no conversation", () => {
    expect(makeChat().state.getState()).toEqual({
      open: false,
      guide: "nirute",
      messages: [],
      pending: null,
      error: null,
      seed: null,
    });
  });

  it("posts nothing for a blank question", async () => {
    const chat = makeChat();
    let notified = 0;
    chat.state.subscribe(() => notified++);
    await chat.send("  \n\t ");
    expect(chat.state.getState().messages).toEqual([]);
    expect(notified).toBe(0);
  });

  it("ends a hand-over answer with a link whose slug finds the trimmed question", async () => {
    const chat = makeChat();
    await chat.send("  what is the meaning of all this  ");
    const [asked, answer] = chat.state.getState().messages;
    expect(asked?.text).toBe("what is the meaning of all this");
    const slug = handoffSlug(answer!.id);
    expect(answer?.text).toBe(`${fallbackReply.ja}\n\n[左のチャットへ引き渡す](quil:handoff/${slug})`);
    expect(chat.handoffOf(slug)).toBe("what is the meaning of all this");
    expect(chat.handoffOf(handoffSlug(asked!.id))).toBeNull();
    expect(chat.handoffOf("m-nothing")).toBeNull();
  });

  it("writes the link label in the current language", async () => {
    setCurrentLang("en");
    const chat = makeChat();
    await chat.send("zzz");
    expect(lastAnswer(chat.state.getState()).text).toMatch(
      /\n\n\[Hand this to the chat\]\(quil:handoff\/m-[0-9a-f-]+\)$/,
    );
  });

  it("keeps the conversation for the current guide and clears it for another", async () => {
    const chat = makeChat();
    await chat.send("どこで何ができますか");
    let notified = 0;
    chat.state.subscribe(() => notified++);
    chat.pick("nirute");
    expect(notified).toBe(0);
    expect(chat.state.getState().messages).toHaveLength(2);
    chat.pick("moseri");
    expect(chat.state.getState()).toMatchObject({ guide: "moseri", messages: [] });
  });

  it("toggles, closes and resets", async () => {
    const chat = createGuideChat({ createStore: createPlainStore, factory: idFactory() });
    chat.toggle();
    expect(chat.state.getState().open).toBe(true);
    await chat.send("記録");
    chat.close();
    expect(chat.state.getState()).toMatchObject({ open: false });
    expect(chat.state.getState().messages).toHaveLength(2);
    chat.reset();
    expect(chat.state.getState().messages).toEqual([]);
    await expect(chat.stop()).resolves.toBeUndefined();
    chat.takeSeed();
    expect(chat.state.getState().seed).toBeNull();
  });
});

describe("guides and starters", () => {
  it("gives the personas in the current language", () => {
    expect(guideList().map((g) => [g.id, g.glyph])).toEqual([
      ["nirute", "ニ"],
      ["moseri", "モ"],
      ["kurane", "ク"],
    ]);
    expect(guideList()[0]?.intro).toBe("落ち着いていて、先に紙面を見せてくれる人。");
    setCurrentLang("en");
    expect(guideList()[0]).toMatchObject({ intro: "Calm. Shows you the page first.", color: "#7a8f6a" });
    expect(guideById("kurane")?.sample).toBe("Same as with the novel. It is just a page now.");
    expect(guideById("nobody")).toBeNull();
  });

  it("offers a stage's own starters before the two general ones", () => {
    expect(startersIn("layout", "ja")).toEqual(["どこで何ができますか", "記録はどこに貯まりますか"]);
    expect(startersIn("check", "en")).toHaveLength(4);
    expect(startersIn("constructor", "en")).toHaveLength(2);
    setCurrentLang("en");
    expect(startersFor("press")).toEqual([
      "Which sides get the bleed?",
      "What can I do, and where?",
      "Where does the record pile up?",
    ]);
  });

  it.each([
    ["0199f4c0-da1d-7000-8000-000001000000", "m-0199f4c0-da1d-7000-8000-000001000000"],
    ["AB_c d/é", "m-ab-c-d--"],
  ])("handoffSlug(%j)", (id, slug) => {
    expect(handoffSlug(id)).toBe(slug);
  });
});

describe("guideMenuPosition", () => {
  it.each([
    ["near the right edge of a 1000 px window", { bottom: 90, left: 900 }, 1000, { top: 96, left: 600 }],
    ["at the far left", { bottom: 90, left: 2 }, 1000, { top: 96, left: 8 }],
    ["where it fits", { bottom: 90, left: 300 }, 1000, { top: 96, left: 300 }],
    ["in a window narrower than the menu", { bottom: 10, left: 100 }, 300, { top: 16, left: 8 }],
  ])("%s", (_name, switcher, width, at) => {
    expect(guideMenuPosition(switcher, width)).toEqual(at);
  });
});
