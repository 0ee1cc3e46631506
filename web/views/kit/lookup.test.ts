import { describe, expect, it } from "vitest";
import { fillKitText, kitLookup, platformKeys, type KitContextValue, type KitTable } from "./lookup";
import { settingsTexts } from "./texts/settings";
import { shellTexts } from "./texts/shell";

const table: KitTable = { ja: { both: "両方", jaOnly: "日本語だけ" }, en: { both: "both", enOnly: "English only" } };
const context = (locale: "ja" | "en", overrides: KitContextValue["overrides"] = {}): KitContextValue => ({
  locale,
  platform: "mac",
  overrides,
});

describe("kitLookup", () => {
  it.each([
    ["the locale's own text", "en", "both", {}, "both"],
    ["English when the locale lacks the key", "ja", "enOnly", {}, "English only"],
    ["Japanese in English when only Japanese has it", "en", "jaOnly", {}, "日本語だけ"],
    ["the key itself when no table has it", "en", "missing", {}, "missing"],
    ["an override first", "en", "both", { en: { ns: { both: "overridden" } } }, "overridden"],
    ["an empty override, shown as nothing", "ja", "both", { ja: { ns: { both: "" } } }, ""],
    ["no override of another namespace", "ja", "both", { ja: { other: { both: "x" } } }, "両方"],
  ] as const)("takes %s", (_what, locale, key, overrides, expected) => {
    expect(kitLookup("ns", table, context(locale, overrides), key)).toBe(expected);
  });
});

describe("fillKitText", () => {
  const available = settingsTexts.ja!["updateAvailable"]!;
  it.each([
    ["fills a named value", { version: "0.1.3" }, "新しい版 0.1.3 があります。"],
    ["keeps a placeholder the values lack", { other: 1 }, "新しい版 {version} があります。"],
    ["keeps every placeholder without values", undefined, "新しい版 {version} があります。"],
  ] as const)("%s", (_what, values, expected) => {
    expect(fillKitText(available, values)).toBe(expected);
  });

  it("writes numbers as text and fills a name twice", () => {
    expect(fillKitText("{n}/{n} {x}", { n: 46 })).toBe("46/46 {x}");
  });
});

describe("platformKeys", () => {
  it.each([
    ["mac", shellTexts.ja!["collapseWithShortcut"]!, "サイドバーを畳む（⌘B）"],
    ["linux", shellTexts.ja!["collapseWithShortcut"]!, "サイドバーを畳む（Ctrl+B）"],
    ["windows", shellTexts.en!["openWithShortcut"]!, "Open sidebar (Ctrl+B)"],
    ["linux", "⌘⇧K then ⌘K", "Ctrl+Shift+K then Ctrl+K"],
  ])("on %s reads %s as %s", (platform, text, expected) => {
    expect(platformKeys(text, platform)).toBe(expected);
  });
});
