// Moving between stages, pages, panels and issues.

import { describe, expect, it } from "vitest";
import { visiblePageReportOf } from "./state";
import { h, s, first, idOf, pageWide, freshStudioEachTest } from "./testing/session";

freshStudioEachTest();

describe("navigation", () => {
  it("steps through the spreads without leaving them", () => {
    h.studio.stepSpread(1);
    expect(s().spread).toBe(1);
    h.studio.stepSpread(5);
    expect(s().spread).toBe(2);
    h.studio.stepSpread(1);
    expect(s().spread).toBe(2);
    h.studio.stepSpread(-10);
    expect(s().spread).toBe(0);
    h.studio.setTwoPage(false);
    h.studio.stepSpread(9);
    expect(s().spread).toBe(3);
  });

  it("gives the report of the page on screen as the spread moves", () => {
    const pageNos = first.pages.map((p) => p.page);
    h.studio.setTwoPage(false);
    h.studio.goToPage(1);
    expect(visiblePageReportOf(s())?.page).toBe(pageNos[1]);
    h.studio.goToPage(3);
    expect(visiblePageReportOf(s())?.page).toBe(pageNos[3]);
    expect(visiblePageReportOf({ ...s(), report: { pages: [], document: [], total: 0 } })).toBeNull();
  });

  it("closes the reader's contents when moving or opening the reader", () => {
    h.studio.toggleToc();
    expect(s().toc).toBe(true);
    h.studio.goToPage(3);
    expect(s()).toMatchObject({ spread: 2, toc: false });
    h.studio.toggleToc();
    h.studio.selectSpread(1);
    expect(s()).toMatchObject({ spread: 1, toc: false });
    h.studio.toggleToc();
    h.studio.setReader(true);
    expect(s()).toMatchObject({ reader: true, toc: false });
    h.studio.toggleToc();
    h.studio.toggleToc();
    expect(s().toc).toBe(false);
  });

  it("keeps the page in view when switching between one and two pages", () => {
    h.studio.selectSpread(1); // pages 2 and 3; page 2 is read first
    h.studio.setTwoPage(false);
    expect(s()).toMatchObject({ twoPage: false, spread: 1 });
    h.studio.selectSpread(2); // page 3 alone
    h.studio.setTwoPage(true);
    expect(s()).toMatchObject({ twoPage: true, spread: 1 });
    h.studio.goToPage(3);
    h.studio.setTwoPage(false);
    expect(s().spread).toBe(3);
  });

  it("reveals an issue's first panel on its page in the check stage", () => {
    h.studio.revealIssue(3, { code: "stacking-order", lower: "p3-2", upper: "p3-1" });
    expect(s()).toMatchObject({ stage: "check", spread: 1, panel: idOf("p3-2"), spot: idOf("p3-2") });
    h.studio.clearSpot();
    expect(s().spot).toBeNull();
  });

  it("opens only the stage and the page for an issue that names no panel", () => {
    h.studio.selectPanel(idOf("p1-1"));
    h.studio.revealIssue(4, pageWide);
    expect(s()).toMatchObject({ stage: "check", spread: 2, panel: idOf("p1-1"), spot: null });
    h.studio.revealIssue(9, { code: "panel-absent", panel: "p9-9" });
    expect(s()).toMatchObject({ spread: 2, panel: idOf("p1-1") });
  });

  it("sets the simple fields as given", () => {
    const { studio } = h;
    studio.selectStage("press");
    studio.selectPanel(idOf("p2-1"));
    studio.setReaderTheme("cream");
    studio.toggleChat();
    h.studio.state.update((st) => ({ ...st, error: "x" }));
    studio.dismissError();
    expect(s()).toMatchObject({ stage: "press", panel: idOf("p2-1"), readerTheme: "cream", chat: false, error: null });
  });
});
