import { describe, expect, it } from "vitest";
import { appTexts } from "../texts";
import { inlineSpans, type InlineSpan } from "./inline";

const text = (t: string): InlineSpan => ({ kind: "text", text: t });
const bold = (t: string): InlineSpan => ({ kind: "bold", text: t });
const code = (t: string): InlineSpan => ({ kind: "code", text: t });

describe("inlineSpans", () => {
  it.each<[string, string, InlineSpan[]]>([
    ["plain text", "no marks here", [text("no marks here")]],
    ["empty", "", []],
    ["bold", "a **b** c", [text("a "), bold("b"), text(" c")]],
    ["code", "the `actor` is", [text("the "), code("actor"), text(" is")]],
    ["unclosed bold stays plain", "**open and never closed", [text("**open and never closed")]],
    ["a single pair of asterisks stays plain", "a *b* c", [text("a *b* c")]],
    ["stray back-quote stays plain", "one ` only", [text("one ` only")]],
    ["nested code is plain inside bold", "**see `x` here**", [bold("see `x` here")]],
    ["bold inside code is plain", "`**x**`", [code("**x**")]],
    ["bold does not cross a line break", "**a\nb**", [text("**a\nb**")]],
    ["code does not cross a line break", "`a\nb`", [text("`a\nb`")]],
    ["four asterisks enclose nothing", "****", [text("****")]],
    ["five asterisks enclose one", "*****", [bold("*")]],
    ["shortest enclosed text", "**a** and **b**", [bold("a"), text(" and "), bold("b")]],
    ["leftmost match wins", "`a **b` c**", [code("a **b"), text(" c**")]],
    ["marks at both ends", "**a**`b`", [bold("a"), code("b")]],
    ["markup-looking text is only text", "<img src=x onerror=alert(1)>", [text("<img src=x onerror=alert(1)>")]],
  ])("%s", (_name, input, spans) => {
    expect(inlineSpans(input)).toEqual(spans);
  });

  it("shows both bold phrases of the no-flags hint without their asterisks", () => {
    const spans = inlineSpans(appTexts.noFlagsOnPage.ja);
    expect(spans.filter((s) => s.kind === "bold").map((s) => s.text)).toEqual([
      "0件",
      "通ったから良いページとは限りません",
    ]);
    expect(spans.some((s) => s.text.includes("**"))).toBe(false);
  });
});
