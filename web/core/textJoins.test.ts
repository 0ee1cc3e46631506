// Texts that a template puts side by side. Japanese reads on without a break
// after its punctuation and stays exactly as it is; English needs a blank or
// a separator at every seam, and no Japanese bracket of its own.

import { describe, expect, it } from "vitest";
import type { NemuPage } from "./nemu";
import { readerCounter } from "./render";
import { laidOutSamples } from "./samples";
import { pullOfPage } from "./stagePane";
import { chatTexts, shareAnswer } from "./studio/chat";
import type { Lang } from "./texts";

const four = [1, 2, 3, 4].map((page) => ({ page }) as NemuPage);
const firstPage = laidOutSamples[0]!.pages[0]!;

const joins: readonly { name: string; of: (lang: Lang) => string; ja: string; en: string }[] = [
  {
    name: "the reader's footer",
    of: (lang) => readerCounter(four, 1, true, "rtl", lang),
    ja: "P.2–3 / 4ページ（2 / 3）",
    en: "P.2–3 / 4 · Page 2 of 3",
  },
  {
    name: "the chat's share answer",
    of: (lang) => shareAnswer(3, 0, lang),
    ja: `いまの分担は **人 3 / AI 0** です。${chatTexts.shareTail.ja}`,
    en: `The split so far is **Human 3 / AI 0**. ${chatTexts.shareTail.en}`,
  },
  {
    name: "the page plan's pull",
    of: (lang) => pullOfPage(firstPage, lang),
    ja: "バストアップ・あおり（weight 4）・断ち切り 2",
    en: "Bust shot · Low angle (weight 4) · 2 bleeding",
  },
];

/** A seam with nothing in it: a word, digit or closing mark straight before a capital, bold or not. */
const runTogether = /[\p{L}\p{N}.;:)](?:\*\*)?\p{Lu}/u;
const japaneseMarks = /[（）「」、。・]/u;

describe("joined texts", () => {
  it.each(joins)("$name keeps Japanese as it is and gives English its break", ({ of, ja, en }) => {
    expect(of("ja")).toBe(ja);
    expect(of("en")).toBe(en);
  });

  it.each(joins)("$name reads apart in English", ({ of }) => {
    const text = of("en");
    // Single-letter initials such as "P.2" or "AI" are not seams.
    expect(text.replace(/\b(?:P\.|AI\b)/g, "")).not.toMatch(runTogether);
    expect(text).not.toMatch(japaneseMarks);
  });
});
