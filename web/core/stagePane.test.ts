import { describe, expect, it } from "vitest";
import type { EventRecord } from "./events";
import { letterListOf, sameLetter } from "./letterList";
import { initialWork, laidOutSamples } from "./samples";
import {
  eventTimeText,
  panelLines,
  panelRowTail,
  paragraphsOf,
  pullOfPage,
  recentEvents,
  scrollToShow,
} from "./stagePane";
import { cameraLabel } from "./labels";

const event = (n: number): EventRecord =>
  ({
    id: `id-${n}`,
    workId: "w",
    context: "check",
    type: "t",
    schemaVersion: 1,
    at: "x",
    actor: { kind: "user" },
    payload: null,
  }) as EventRecord;

describe("recentEvents", () => {
  it("lists the last six, newest first", () => {
    const seven = [1, 2, 3, 4, 5, 6, 7].map(event);
    expect(recentEvents(seven).map((e) => e.id)).toEqual(["id-7", "id-6", "id-5", "id-4", "id-3", "id-2"]);
    expect(recentEvents([event(1)]).map((e) => e.id)).toEqual(["id-1"]);
    expect(recentEvents([])).toEqual([]);
  });
});

describe("eventTimeText", () => {
  it("shows hours and minutes of a readable time", () => {
    expect(eventTimeText("2026-12-14T10:07:00.000Z", "en-GB")).toMatch(/^\d\d:07$/);
  });

  it.each(["", "yesterday", "2026-13-45T99:99:99Z", "+275760-09-13T00:00:00.001Z"])(
    "shows %j as it stands and never throws",
    (at) => {
      expect(eventTimeText(at, "ja-JP")).toBe(at);
    },
  );

  it("shows a time that is not text as text", () => {
    expect(eventTimeText(42 as unknown as string)).toBe("42");
  });
});

describe("panel rows", () => {
  const [p1] = initialWork.pages;
  const over = p1!.panels.find((p) => p.label === "p1-0")!;
  const bench = p1!.panels.find((p) => p.label === "p1-2")!;

  it("keeps the blank before a missing weight", () => {
    expect(panelRowTail(over, "ja")).toBe(`  — ${cameraLabel(over.camera, "ja")}`);
    expect(panelRowTail(bench, "en")).toMatch(/^ weight 3 — /);
  });

  it("joins the balloon texts on one line each", () => {
    expect(
      panelLines({
        balloons: [
          { text: "一\n二", at: [0, 0], type: "normal", tail: null, w: 0.2 },
          { text: "三", at: [0, 0], type: "normal", tail: null, w: 0.2 },
        ],
      }),
    ).toBe("一 二 / 三");
    expect(panelLines({})).toBe("");
  });
});

describe("pullOfPage", () => {
  it("names the last panel's camera and weight and the stored bleed count", () => {
    const [p1] = initialWork.pages;
    const last = p1!.panels[p1!.panels.length - 1]!;
    expect(pullOfPage(p1!, "ja")).toBe(`${cameraLabel(last.camera, "ja")}（weight 4）・断ち切り 2`);
    expect(pullOfPage(p1!, "en")).toBe(`${cameraLabel(last.camera, "en")} (weight 4) · 2 bleeding`);
  });

  it("leaves out what a page does not have", () => {
    const empty = { panels: [], metrics: { ...initialWork.pages[0]!.metrics, bleed: 0 } };
    expect(pullOfPage(empty, "ja")).toBe("");
    expect(pullOfPage({ panels: [], metrics: undefined as never }, "ja")).toBe("");
  });
});

describe("paragraphsOf", () => {
  it("splits at blank lines", () => {
    expect(paragraphsOf("一つ目\n続き\n\n二つ目")).toEqual(["一つ目\n続き", "二つ目"]);
  });
});

describe("letterListOf", () => {
  it("lists each panel's balloons, then its sound effects, in panel order", () => {
    const page2 = laidOutSamples[0]!.pages[1]!;
    const list = letterListOf(page2);
    expect(list.map((e) => `${e.ref.label}/${e.ref.kind}[${e.ref.index}]`)).toEqual([
      "p2-1/sfx[0]",
      "p2-2/balloon[0]",
      "p2-5/balloon[0]",
    ]);
    expect(list[0]).toMatchObject({ ref: { pageNo: 2 }, text: "ザッ" });
  });

  it("compares references on all four fields", () => {
    const ref = { pageNo: 1, label: "p1-1", kind: "balloon", index: 0 } as const;
    expect(sameLetter(ref, { ...ref })).toBe(true);
    expect(sameLetter(ref, { ...ref, index: 1 })).toBe(false);
    expect(sameLetter(ref, { ...ref, kind: "sfx" })).toBe(false);
    expect(sameLetter(ref, null)).toBe(false);
    expect(sameLetter(null, null)).toBe(true);
  });
});

describe("scrollToShow", () => {
  const view = { start: 100, end: 300 };
  it.each([
    ["already shown", { start: 120, end: 200 }, 40],
    ["past the end: its end lines up with the view's", { start: 250, end: 350 }, 90],
    ["before the start: its start lines up", { start: 60, end: 150 }, 0],
    ["wider than the view: its start lines up", { start: 50, end: 400 }, -10],
  ])("%s", (_name, item, scroll) => {
    expect(scrollToShow(40, view, item)).toBe(scroll);
  });
});
