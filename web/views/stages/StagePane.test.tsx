import { act, fireEvent, screen, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { EventRecord } from "../../core/events";
import { laidOutSamples } from "../../core/samples";
import { checkNemu } from "../../core/check";
import type { StudioState } from "../../core/studio";
import { fixedElementSize } from "../testing/pageFixtures";
import { renderWithStudio, type TestApp } from "../testing/renderWithStudio";
import { EventRow } from "./EventRow";
import { StagePane } from "./StagePane";

let restore: () => void;
beforeEach(() => {
  restore = fixedElementSize(800, 600);
});
afterEach(() => restore());

const [daida] = laidOutSamples;
const pane = () => renderWithStudio((app) => <StagePane studio={app.studio} />);
const set = (app: TestApp, patch: Partial<StudioState>) =>
  act(() => app.studio.state.update((s) => ({ ...s, ...patch })));

const event = (n: number, extra: Partial<EventRecord> = {}): EventRecord => ({
  id: `0199f4c0-0000-7000-8000-0000000000${String(n).padStart(2, "0")}`,
  workId: daida!.id,
  context: "check",
  type: `type_${n}`,
  schemaVersion: 1,
  at: "2026-12-14T10:07:00.000Z",
  actor: { kind: "user" },
  payload: null,
  ...extra,
});

describe("the tab strip", () => {
  it("shows the check's flag total whichever stage is open, and no badge at 0", () => {
    const { app, container } = pane();
    const total = app.studio.state.getState().report.total;
    for (const stage of ["layout", "story", "press"] as const) {
      act(() => app.studio.selectStage(stage));
      const badge = container.querySelector(".tabs .tab-count.flag");
      expect(badge?.textContent ?? "0").toBe(String(total));
    }
    set(app, { report: { ...checkNemu(daida!), pages: [], document: [], total: 0 } });
    expect(container.querySelector(".tab-count")).toBeNull();
  });

  it("opens a stage from its tab", () => {
    const { app } = pane();
    fireEvent.click(screen.getByRole("button", { name: /^7/ }));
    expect(app.studio.state.getState().stage).toBe("letter");
    expect(screen.getByRole("button", { name: /^7/ }).className).toBe("on");
  });
});

describe("the preview row", () => {
  it("shows the story's form line in the beats stage and the spread's pages elsewhere", () => {
    const { app, container } = pane();
    act(() => app.studio.selectStage("beats"));
    expect(container.querySelector(".preview-row .muted")?.textContent).toBe("4ページ読み切り。草野球。");
    act(() => app.studio.selectStage("layout"));
    act(() => app.studio.goToPage(1));
    expect(container.querySelector(".preview-row .muted")?.textContent).toBe("P.2–3 の紙面");
    fireEvent.click(screen.getByRole("button", { name: /読む（全画面）/ }));
    expect(app.studio.state.getState().reader).toBe(true);
  });
});

describe("the events", () => {
  it("lists the last six, newest first, with the model and the cause of an AI event", () => {
    const { app, container } = pane();
    const events = [1, 2, 3, 4, 5, 6].map((n) => event(n));
    events.push(
      event(7, { actor: { kind: "ai", model: "codex" }, causationId: "0199abcd-ef00-7000-8000-000000000000" }),
    );
    set(app, { events });
    const rows = [...container.querySelectorAll(".ev")];
    expect(rows.map((r) => r.querySelector(".what")?.firstChild?.textContent)).toEqual(
      ["7", "6", "5", "4", "3", "2"].map((n) => `check / type_${n}`),
    );
    expect(rows[0]!.querySelector(".who")?.className).toBe("who a");
    expect(rows[0]!.querySelector(".what")?.textContent).toBe("check / type_7codex↳ きっかけ: 0199abcd");
    expect(rows[1]!.querySelector(".who")?.textContent).toBe("人");
  });

  it("shows an unreadable time as it stands", () => {
    renderWithStudio(() => <EventRow event={event(1, { at: "きのう" })} />);
    expect(document.querySelector(".ev .t")?.textContent).toBe("きのう");
  });
});

describe("the selected panel card", () => {
  it("lists only the rows the panel has", () => {
    const { app, container } = pane();
    const panels = daida!.pages[0]!.panels;
    act(() => app.studio.selectPanel(panels.find((p) => p.label === "p1-1")!.id));
    const keys = () => [...container.querySelectorAll(".card.sel .kv .k")].map((k) => k.textContent);
    expect(keys()).toEqual(["カメラ", "効果", "空ける", "weight", "背景", "セリフ"]);
    act(() => app.studio.selectPanel(panels.find((p) => p.label === "p1-0")!.id));
    expect(keys()).toEqual(["カメラ", "背景"]);
    expect(screen.getByRole("heading", { name: "このコマ p1-0" })).toBeTruthy();
  });
});

describe("the panel list", () => {
  it("keeps the blank before a missing weight and selects a panel", () => {
    const { app, container } = pane();
    act(() => app.studio.selectStage("tree"));
    const rows = [...container.querySelectorAll("button.flagrow")];
    const over = rows.find((r) => r.querySelector("b")?.textContent === "p1-0")!;
    expect(over.textContent).toMatch(/^p1-0 {2}— /);
    fireEvent.click(over);
    expect(app.studio.state.getState().panel).toBe(daida!.pages[0]!.panels.find((p) => p.label === "p1-0")!.id);
  });
});

describe("the story view", () => {
  it("splits the aim into paragraphs at blank lines", () => {
    const { app, container } = pane();
    act(() => app.studio.selectStage("story"));
    expect(container.querySelectorAll(".doc .card.aim p")).toHaveLength(2);
    expect(container.querySelectorAll(".doc .card.rule")).toHaveLength(4);
  });

  it("moves to a page from the page plan without leaving the stage", () => {
    const { app, container } = pane();
    act(() => app.studio.selectStage("beats"));
    const buttons = within(container.querySelector(".doc") as HTMLElement).getAllByRole("button");
    fireEvent.click(buttons[3]!);
    expect(app.studio.state.getState()).toMatchObject({ stage: "beats", spread: 2 });
  });
});

describe("the art cards", () => {
  it("forget the open prompt when the stage changes from rough to final", () => {
    const { app, container } = pane();
    act(() => app.studio.selectStage("rough"));
    fireEvent.click(container.querySelector(".art-card .pill:not(.go)")!);
    expect(container.querySelectorAll("pre.prompt")).toHaveLength(1);
    act(() => app.studio.selectStage("final"));
    expect(container.querySelectorAll("pre.prompt")).toHaveLength(0);
  });
});

describe("moving letters", () => {
  it("lets letters move only in the lettering stage", () => {
    const { app, container } = pane();
    for (const stage of ["rough", "letter", "final"] as const) {
      act(() => app.studio.selectStage(stage));
      expect(container.querySelector(".letters.editable") !== null).toBe(stage === "letter");
    }
  });
});
