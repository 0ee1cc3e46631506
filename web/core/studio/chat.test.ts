import { describe, expect, it } from "vitest";
import { appTexts } from "../texts";
import {
  chatText,
  chatTexts,
  fillChatText,
  matchRoute,
  openingMessages,
  openingUntaken,
  proposalPanelCount,
  revisedProposal,
  type StudioMessage,
} from "./chat";

const reasonPills = [appTexts.reasonBigPanelWeak, appTexts.reasonOrderBack, appTexts.reasonArtOffBrief];

let n = 0;
const factory = { newId: () => `id-${++n}` };

describe("chatTexts", () => {
  it("holds 38 pairs, with the blanks the texts are joined by", () => {
    expect(Object.keys(chatTexts)).toHaveLength(38);
    expect(chatTexts.pressExported.ja.endsWith(" ")).toBe(true);
    expect(chatTexts.pressExported.en.endsWith(" ")).toBe(true);
    expect(chatTexts.weightOf.en.startsWith(" ")).toBe(true);
  });

  it("fills placeholders and leaves one without a value as written", () => {
    expect(fillChatText("shareLine", { user: 3, ai: 1 }, "ja")).toBe("**人 3 / AI 1** です。");
    expect(fillChatText("shareLine", { user: 0 }, "en")).toBe("**Human 0 / AI {ai}**.");
    expect(fillChatText("weightOf", { n: 1 }, "ja")).toBe("（weight 1）");
  });
});

describe("matchRoute", () => {
  it.each([
    ["検査して", "check"],
    ["P1 を測って", "check"],
    ["Check it", "check"],
    ["CHECK", "check"],
    ["check the bleed", "check"],
    ["描き直して", "redo"],
    ["やり直し", "redo"],
    ["このコマは弱い", "redo"],
    ["again please", "redo"],
    ["this is WRONG", "redo"],
    ["redo the art", "redo"],
    ["写植を見たい", "letter"],
    ["move the balloon", "letter"],
    ["入稿したい", "press"],
    ["pdf にして", "press"],
    ["print it", "press"],
    ["分担は？", "share"],
    ["what's the split? credit", "share"],
    ["What's the SPLIT?", "share"],
    ["what’s the split", "share"],
    ["what is the split between us", "share"],
    ["show the Human / AI split", "share"],
    // "Split" is also the layout's word: those lines keep the answers they had.
    ["draw the rough for the split tree", "art"],
    ["I don't like this split", "fallback"],
    ["split page 2 into five panels", "fallback"],
    ["ラフを描いて", "art"],
    ["generate art", "art"],
    ["こんにちは", "fallback"],
    ["hello", "fallback"],
  ] as const)("%j takes the %s route", (line, route) => {
    expect(matchRoute(line)).toBe(route);
  });

  it("sends every reason pill down the redo route in both languages", () => {
    for (const pill of reasonPills) {
      expect(matchRoute(pill.ja)).toBe("redo");
      expect(matchRoute(pill.en)).toBe("redo");
    }
  });
});

describe("opening messages", () => {
  it("writes the opening ask and its proposal in Japanese", () => {
    const [ask, reply] = openingMessages(factory, "ja");
    expect(ask).toMatchObject({ me: true, text: chatText("openingAsk", "ja") });
    expect(reply).toMatchObject({ me: false, stage: "tree", text: chatText("openingReply", "ja") });
    expect(reply!.proposal).toEqual({
      kind: "分割木の案",
      lines: [
        ["段", "3段 / 6コマ"],
        ["最後", "バストアップ・あおり weight 4"],
        ["引き", "次ページへ（断ち切り1）"],
      ],
      acts: ["この割りで進める", "もう少し間が欲しい"],
    });
    expect(ask!.id).not.toBe(reply!.id);
  });

  it("writes the revised proposal in both languages", () => {
    expect(revisedProposal("ja")).toEqual({
      kind: "分割木の案（直し）",
      lines: [
        ["段", "3段 / 7コマ"],
        ["足す", "手元のクローズアップ・水平（weight 1）"],
      ],
      acts: ["これで進める", "やめる"],
    });
    expect(revisedProposal("en").lines[1]).toEqual(["Add", "Hands close-up · Eye level (weight 1)"]);
    expect(proposalPanelCount(revisedProposal("en"))).toBe(7);
    expect(proposalPanelCount(openingMessages(factory, "en")[1]!.proposal!)).toBe(6);
  });

  it("counts as untaken only while the two opening messages stand alone", () => {
    const opening = openingMessages(factory, "en");
    expect(openingUntaken(opening)).toBe(true);
    const taken: StudioMessage[] = [
      opening[0]!,
      { ...opening[1]!, proposal: { ...opening[1]!.proposal!, taken: "x" } },
    ];
    expect(openingUntaken(taken)).toBe(false);
    expect(openingUntaken([...opening, { id: "x", me: true, text: "hi" }])).toBe(false);
    expect(openingUntaken([])).toBe(false);
  });
});
