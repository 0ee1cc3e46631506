import { describe, expect, it } from "vitest";
import { aiActor, userActor, type Actor, type EventRecord } from "./events";
import {
  clampSidebarWidth,
  humanShare,
  matchesShortcut,
  pageBandLabel,
  stageFromQuery,
  type ShortcutKey,
} from "./frame";

describe("clampSidebarWidth", () => {
  it.each([
    [150, 200],
    [1000, 420],
    [301.6, 302],
    [301.4, 301],
    [200, 200],
    [420, 420],
    [Infinity, 420],
    [NaN, 232],
  ])("%s → %s", (value, width) => {
    expect(clampSidebarWidth(value)).toBe(width);
  });
});

describe("matchesShortcut", () => {
  const none: ShortcutKey = { key: "b", ctrlKey: false, metaKey: false, shiftKey: false, altKey: false };
  it.each<[string, Partial<ShortcutKey>, boolean]>([
    ["Ctrl+B", { ctrlKey: true }, true],
    ["⌘B", { metaKey: true }, true],
    ["Ctrl+B with Caps Lock", { ctrlKey: true, key: "B" }, true],
    ["⌘B with Caps Lock", { metaKey: true, key: "B" }, true],
    ["Ctrl+Shift+B", { ctrlKey: true, shiftKey: true, key: "B" }, false],
    ["Ctrl+Alt+B", { ctrlKey: true, altKey: true }, false],
    ["B alone", {}, false],
    ["Ctrl+N", { ctrlKey: true, key: "n" }, false],
  ])("%s → %s", (_, keys, matches) => {
    expect(matchesShortcut({ ...none, ...keys }, "b")).toBe(matches);
  });

  it("wants Shift when asked to", () => {
    expect(matchesShortcut({ ...none, ctrlKey: true, shiftKey: true, key: "K" }, "k", true)).toBe(true);
    expect(matchesShortcut({ ...none, ctrlKey: true, key: "k" }, "k", true)).toBe(false);
  });
});

let serial = 0;
const event = (actor: Actor): EventRecord => ({
  id: `0199f4c0-da1d-7000-8000-${(++serial).toString(16).padStart(12, "0")}`,
  workId: "0199f4c0-da1d-7000-8000-00000000000a",
  context: "check",
  type: "issue_accepted",
  schemaVersion: 1,
  at: "2026-01-01T00:00:00.000Z",
  actor,
  payload: {},
});
const events = (users: number, ais: number) => [
  ...Array.from({ length: users }, () => event(userActor)),
  ...Array.from({ length: ais }, () => event(aiActor("codex"))),
];

describe("humanShare", () => {
  it.each([
    ["no events", 0, 0, 0],
    ["3 user and 1 AI", 3, 1, 75],
    ["only AI", 0, 2, 0],
    ["a third, rounded down", 1, 2, 33],
    ["two thirds, rounded up", 2, 1, 67],
    // 57 / 200 × 100 is 28.499… in floating point; the share is exactly 28.5.
    ["57 of 200, a half rounded up", 57, 143, 29],
    ["1 of 8, a half rounded up", 1, 7, 13],
  ])("%s", (_, users, ais, percent) => {
    expect(humanShare(events(users, ais))).toEqual({ percent, total: users + ais });
  });
});

describe("pageBandLabel", () => {
  it("labels a page with its number, an ideographic space and its note", () => {
    expect(pageBandLabel({ page: 3, note: "雨の駅" })).toBe("P.3　雨の駅");
    expect(pageBandLabel({ page: 12, note: "" })).toBe("P.12　");
  });
});

describe("stageFromQuery", () => {
  it.each([
    ["?stage=check", "check"],
    ["?stage=press&x=1", "press"],
    ["?stage=Check", null],
    ["?stage=draft", null],
    ["?stage=", null],
    ["", null],
  ])("%j → %s", (search, stage) => {
    expect(stageFromQuery(search)).toBe(stage);
  });
});
