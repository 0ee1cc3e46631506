import { describe, expect, it } from "vitest";
import { isComposing, isSendKey, isTextEntry } from "./keys";

describe("send key", () => {
  it.each([
    ["Enter", { key: "Enter" }, true],
    ["Shift+Enter (callers exclude Shift)", { key: "Enter", shiftKey: true }, true],
    ["Enter confirming a conversion (key code 229)", { key: "Enter", keyCode: 229 }, false],
    ["Enter with the composing flag", { key: "Enter", isComposing: true }, false],
    ["Enter whose native event is composing (React)", { key: "Enter", nativeEvent: { isComposing: true } }, false],
    ["another key", { key: "a" }, false],
  ])("%s", (_what, event, expected) => {
    expect(isSendKey(event)).toBe(expected);
    if (!expected && event.key === "Enter") expect(isComposing(event)).toBe(true);
  });
});

describe("text entry targets", () => {
  const make = (html: string) => {
    const box = document.createElement("div");
    box.innerHTML = html;
    return box.firstElementChild;
  };
  it.each([
    ['<input type="text">', true],
    ["<input>", true],
    ["<textarea></textarea>", true],
    ["<select></select>", true],
    ['<input type="checkbox">', false],
    ["<button>b</button>", false],
    ["<div>d</div>", false],
  ])("%s → %s", (html, expected) => {
    expect(isTextEntry(make(html))).toBe(expected);
  });

  it("is false for the window and for nothing", () => {
    expect(isTextEntry(window)).toBe(false);
    expect(isTextEntry(null)).toBe(false);
  });
});
