import { describe, expect, it } from "vitest";
import type { Issue } from "../check";
import { pressSheetFor } from "../press";
import {
  artGenerated,
  artRefused,
  artRegenerated,
  decisionKey,
  issueRowKeys,
  issueDecided,
  letterChanged,
  pageDivided,
  panelRejected,
  pressExported,
  type PartialEvent,
} from "./decisions";

const run = { workId: "w", pageNo: 1, label: "p1-2", rough: true, mark: "quillmar-p1-2-0000abcd" };
const balloon = { text: "まさか", at: [0.3, 0.26] as const, type: "thought" as const, tail: "bottom-right" as const };
const untyped = { text: "ふう", at: [0.5, 0.5] as const } as unknown as typeof balloon;
const sfx = { text: "ザッ", at: [0.3, 0.74] as const, size: 0.2, rot: -5 };
const ref = { pageNo: 1, label: "p1-2", kind: "balloon" as const, index: 0 };
const sfxRef = { pageNo: 2, label: "p2-1", kind: "sfx" as const, index: 0 };
const tooShort: Issue = { code: "panel-too-short", panel: "p2-3", heightMm: 12 };
const pageWide: Issue = { code: "panels-too-few", panels: 3 };

/** Context, type, actor, payload (with its key order) and cause of each recorded event. */
const table: [string, PartialEvent, string, string, unknown, Record<string, unknown>, string?][] = [
  [
    "issue accepted",
    issueDecided(2, tooShort, "accepted"),
    "check",
    "issue_accepted",
    { kind: "user" },
    { pageNo: 2, code: "panel-too-short", panels: ["p2-3"] },
  ],
  [
    "issue accepted, page-wide",
    issueDecided(1, pageWide, "accepted", "ignored"),
    "check",
    "issue_accepted",
    { kind: "user" },
    { pageNo: 1, code: "panels-too-few" },
  ],
  [
    "issue dismissed",
    issueDecided(2, tooShort, "dismissed", "  on purpose "),
    "check",
    "issue_dismissed",
    { kind: "user" },
    { pageNo: 2, code: "panel-too-short", panels: ["p2-3"], why: "  on purpose " },
  ],
  [
    "issue dismissed without reason",
    issueDecided(1, pageWide, "dismissed"),
    "check",
    "issue_dismissed",
    { kind: "user" },
    { pageNo: 1, code: "panels-too-few", why: "" },
  ],
  [
    "letter placed",
    letterChanged(balloon, ref, { kind: "place", at: [0.5, 0.6] }),
    "lettering",
    "letter_placed",
    { kind: "user" },
    { pageNo: 1, label: "p1-2", index: 0, kind: "balloon", from: [0.3, 0.26], to: [0.5, 0.6] },
  ],
  [
    "sound effect placed",
    letterChanged(sfx, sfxRef, { kind: "place", at: [0.1, 0.2] }),
    "lettering",
    "letter_placed",
    { kind: "user" },
    { pageNo: 2, label: "p2-1", index: 0, kind: "sfx", from: [0.3, 0.74], to: [0.1, 0.2] },
  ],
  [
    "speech written",
    letterChanged(sfx, sfxRef, { kind: "text", text: "ザザッ" }),
    "lettering",
    "speech_written",
    { kind: "user" },
    { pageNo: 2, label: "p2-1", index: 0, text: "ザザッ" },
  ],
  [
    "balloon type changed",
    letterChanged(balloon, ref, { kind: "type", type: "spiky" }),
    "lettering",
    "balloon_type_changed",
    { kind: "user" },
    { pageNo: 1, label: "p1-2", index: 0, from: "thought", to: "spiky" },
  ],
  [
    "type of an untyped balloon",
    letterChanged(untyped, ref, { kind: "type", type: "normal" }),
    "lettering",
    "balloon_type_changed",
    { kind: "user" },
    { pageNo: 1, label: "p1-2", index: 0, from: null, to: "normal" },
  ],
  [
    "tail aimed",
    letterChanged(balloon, ref, { kind: "tail", tail: null }),
    "lettering",
    "tail_aimed",
    { kind: "user" },
    { pageNo: 1, label: "p1-2", index: 0, to: null },
  ],
  [
    "art refused",
    artRefused(run, "refused", "  no  "),
    "art",
    "art_refused",
    { kind: "ai", model: "codex" },
    { pageNo: 1, label: "p1-2", rough: true, kind: "refused", said: "  no  ", mark: run.mark },
  ],
  [
    "art generated",
    artGenerated(run, "codex", "ab".repeat(32), 1234),
    "art",
    "art_generated",
    { kind: "ai", model: "codex" },
    { pageNo: 1, label: "p1-2", rough: true, sha256: "ab".repeat(32), bytes: 1234, mark: run.mark },
  ],
  [
    "panel rejected",
    panelRejected("pid", "弱い"),
    "story",
    "panel_rejected",
    { kind: "user" },
    { panelId: "pid", reason: "弱い" },
  ],
  [
    "art regenerated",
    artRegenerated({ id: "cause", workId: "w", payload: { panelId: "pid", reason: "弱い" } }),
    "art",
    "art_regenerated",
    { kind: "ai", model: "gpt-5-codex" },
    { panelId: "pid", reason: "弱い" },
    "cause",
  ],
  [
    "press exported",
    pressExported(pressSheetFor("B5", 3), 4, ["aa", "bb"]),
    "press",
    "press_exported",
    { kind: "user" },
    { sheetMm: [188, 263], trimMm: [182, 257], bleedMm: 3, pages: 4, art: ["aa", "bb"] },
  ],
  ["page divided", pageDivided(7), "layout", "page_divided", { kind: "user" }, { pageNo: 1, panels: 7, lastWeight: 4 }],
];

describe("recorded events", () => {
  it.each(table)("%s", (_name, event, context, type, actor, payload, cause) => {
    expect(event.context).toBe(context);
    expect(event.type).toBe(type);
    expect(event.actor).toEqual(actor);
    expect(event.payload).toEqual(payload);
    expect(Object.keys(event.payload)).toEqual(Object.keys(payload));
    expect(event.causationId).toBe(cause);
  });

  it("covers all twelve types the studio writes", () => {
    expect(new Set(table.map(([, e]) => e.type)).size).toBe(12);
  });

  it("files art events under the work of the request", () => {
    expect(artRefused(run, "died", "").workId).toBe("w");
    expect(artGenerated(run, "codex", "x", 1).workId).toBe("w");
    expect(artRegenerated({ id: "c", workId: "v", payload: { panelId: "p", reason: "r" } }).workId).toBe("v");
  });
});

describe("decisionKey", () => {
  it.each([
    [2, tooShort, "2:panel-too-short:p2-3"],
    [1, { code: "stacking-order", lower: "p1-3", upper: "p1-4" }, "1:stacking-order:p1-3,p1-4"],
    [1, { code: "reading-order-back", from: "p1-2", to: "p1-5" }, "1:reading-order-back:p1-2,p1-5"],
    [
      3,
      {
        code: "tilt-not-shared",
        tilts: [
          { panel: "p3-1", tilt: 7 },
          { panel: "p3-4", tilt: 9 },
        ],
      },
      "3:tilt-not-shared:p3-1,p3-4",
    ],
    [1, pageWide, "1:panels-too-few:"],
    [4, { code: "no-bleed-at-all" }, "4:no-bleed-at-all:"],
  ] as [number, Issue, string][])("page %i, %j → %s", (pageNo, issue, key) => {
    expect(decisionKey(pageNo, issue)).toBe(key);
  });
});

describe("issueRowKeys", () => {
  const short = (panel: string): Issue => ({ code: "panel-too-short", panel, heightMm: 12 });
  const layer = (index: number): Issue => ({ code: "layer-rect-invalid", panel: "p1-2", index, rect: [0, 0, 2, 1] });

  it("keeps each issue's key when the issues before it come and go", () => {
    const before = issueRowKeys(1, [short("p1-1"), short("p1-3")]);
    const after = issueRowKeys(1, [short("p1-3")]);
    expect(after[0]).toBe(before[1]);
  });

  it("tells apart issues that share a decision key", () => {
    const keys = issueRowKeys(1, [layer(0), layer(1)]);
    expect(new Set(keys).size).toBe(2);
    expect(keys[0]).toBe("1:layer-rect-invalid:p1-2");
  });
});
