import { afterEach, describe, expect, it } from "vitest";
import {
  appTexts,
  currentLang,
  fillPlaceholders,
  fillText,
  isLang,
  LANG_STORAGE_KEY,
  languageNames,
  readLang,
  saveLang,
  setCurrentLang,
  textOf,
  type LangStorage,
} from "./texts";

afterEach(() => setCurrentLang("ja"));

function memoryStorage(initial: Record<string, string> = {}): LangStorage & { data: Record<string, string> } {
  const data = { ...initial };
  return {
    data,
    getItem: (k) => (Object.prototype.hasOwnProperty.call(data, k) ? data[k]! : null),
    setItem: (k, v) => {
      data[k] = v;
    },
  };
}

const throwingStorage: LangStorage = {
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
};

describe("appTexts", () => {
  it("has every row in both languages", () => {
    const rows = Object.entries(appTexts);
    expect(rows).toHaveLength(130);
    for (const [, pair] of rows) {
      expect(pair.ja.length).toBeGreaterThan(0);
      expect(pair.en.length).toBeGreaterThan(0);
    }
  });

  it("uses the same placeholders in both languages", () => {
    const names = (s: string) => [...s.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
    for (const [key, pair] of Object.entries(appTexts)) {
      expect([key, names(pair.ja)]).toEqual([key, names(pair.en)]);
    }
  });

  it.each([
    ["appName", "quillmar", "quillmar"],
    ["weight", "weight", "weight"],
    ["appInitial", "描", "Q"],
    ["howMeasured", "の測り方", " — how it is measured"],
    ["sfxTag", "［擬音］", "[sfx] "],
    ["close", "閉じる", "Close"],
    ["lines", "セリフ", "Lines"],
    // Rows whose punctuation an editor could quietly swap for a look-alike.
    [
      "composerExample",
      "例: 「検査して」「写植を見たい」「分担は？」",
      "e.g. “check it”, “show the lettering”, “what's the split?”",
    ],
    ["stageOpened", "▸ 工程「{stage}」を開きました", "▸ Opened the “{stage}” stage"],
    [
      "artBusy",
      "**生成中… {label}**（{kind}）。**1枚2〜3分**かかります。残り {left}件。",
      "**Generating… {label}** ({kind}). **2–3 minutes each.** {left} left.",
    ],
    ["humanShareOf", "人 {percent}%（{total}件）", "Human {percent}% — {total} in the record"],
    ["bleedCount", "・断ち切り {count}", " · {count} bleeding"],
    ["weightOfAuthor", "（作者の重要度）", " (the author's weight)"],
    ["attachSheet", "＋ 紙面を添える", "+ Attach the page"],
    [
      "artNeedsCodex",
      "`codex` コマンドが **PATH に見つかりません。** 絵は**この端末の Codex CLI** で作ります（鍵を預からないための形）。インストールしてからアプリを起動し直すと、ここで絵を作れます。",
      "The `codex` command **was not found on the PATH.** Art runs on **the Codex CLI on this machine** (so no keys are held). Install it and start the app again to make art here.",
    ],
  ] as const)("%s", (key, ja, en) => {
    expect(textOf(key, "ja")).toBe(ja);
    expect(textOf(key, "en")).toBe(en);
  });

  it("looks up in the current language by default", () => {
    expect(textOf("close")).toBe("閉じる");
    setCurrentLang("en");
    expect(currentLang()).toBe("en");
    expect(textOf("close")).toBe("Close");
  });

  it("names each language in its own tongue whatever the current one", () => {
    setCurrentLang("en");
    expect(languageNames).toEqual({ ja: "日本語", en: "English" });
  });
});

describe("fillText", () => {
  it.each([
    ["a value", "appendFailedWith", { why: "disk full" }, "ja", "記録できませんでした: disk full"],
    ["no value keeps the placeholder", "appendFailedWith", {}, "ja", "記録できませんでした: {why}"],
    ["extra values are ignored", "eventCount", { count: 3, extra: "x" }, "en", "Record: 3"],
    ["zero is written 0", "eventCount", { count: 0 }, "ja", "イベント 0 件"],
    ["numbers in shortest form", "eventCount", { count: 0.1 + 0.2 }, "en", "Record: 0.30000000000000004"],
    ["several placeholders", "pageCounter", { now: 2, all: 8 }, "en", "Page 2 of 8"],
    [
      "inserted text is not scanned again",
      "appendFailedWith",
      { why: "{why}" },
      "en",
      "Could not store the record: {why}",
    ],
  ] as const)("%s", (_name, key, values, lang, expected) => {
    expect(fillText(key, values, lang)).toBe(expected);
  });

  it.each([
    ["the same placeholder twice", "{a}-{a}", { a: 1 }, "1-1"],
    ["a hyphenated name", "{a-b} {a}", { "a-b": "x", a: "y" }, "{a-b} y"],
    ["an inherited name", "{constructor} {toString} {__proto__}", {}, "{constructor} {toString} {__proto__}"],
    ["an empty name", "{} {a}", { "": "x", a: "y" }, "{} y"],
  ])("placeholders: %s", (_name, text, values, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });
});

describe("readLang", () => {
  it.each([
    ["a stored en over a Japanese system", { [LANG_STORAGE_KEY]: "en" }, "ja-JP", "en"],
    ["a stored ja over an English system", { [LANG_STORAGE_KEY]: "ja" }, "en-US", "ja"],
    ["a stored EN is ignored", { [LANG_STORAGE_KEY]: "EN" }, "ja-JP", "ja"],
    ["a stored fr is ignored", { [LANG_STORAGE_KEY]: "fr" }, "en-GB", "en"],
    ["en-US", {}, "en-US", "en"],
    ["EN-GB", {}, "EN-GB", "en"],
    ["ja-JP", {}, "ja-JP", "ja"],
    ["de-DE", {}, "de-DE", "ja"],
    ["an empty tag", {}, "", "ja"],
  ])("%s", (_name, stored, tag, expected) => {
    expect(readLang({ storage: memoryStorage(stored), preferredLanguage: tag })).toBe(expected);
  });

  it("falls back to the system language when storage throws or is missing", () => {
    expect(readLang({ storage: throwingStorage, preferredLanguage: "en-US" })).toBe("en");
    expect(readLang({ storage: null, preferredLanguage: "fr-FR" })).toBe("ja");
  });
});

describe("saveLang", () => {
  it("stores the choice under quil.lang, which readLang then prefers", () => {
    const storage = memoryStorage();
    saveLang("en", storage);
    expect(storage.data).toEqual({ "quil.lang": "en" });
    expect(readLang({ storage, preferredLanguage: "ja" })).toBe("en");
  });

  it("ignores a storage that cannot be written", () => {
    expect(() => saveLang("en", throwingStorage)).not.toThrow();
    expect(() => saveLang("en", null)).not.toThrow();
  });

  it("isLang accepts exactly ja and en", () => {
    expect(["ja", "en", "EN", "", null, "fr"].map(isLang)).toEqual([true, true, false, false, false, false]);
  });
});
