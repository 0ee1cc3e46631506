import { act, fireEvent, screen } from "@testing-library/preact";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { Issue } from "../../core/check";
import { settle } from "../../core/studio/testing/harness";
import { createPlainStore } from "../../core/stores";
import { EscapeListener, useStore } from "../kit";
import { makeTestApp, renderWithStudio, type TestApp } from "../testing/renderWithStudio";
import { IssueList } from "./IssueList";

const tooShort: Issue = { code: "panel-too-short", panel: "p1-3", heightMm: 12 };
const tooMany: Issue = { code: "panels-too-many", panels: 9 };

function renderRows(issues: Issue[], app: TestApp = makeTestApp()) {
  const view = renderWithStudio((a) => <IssueList pageNo={1} issues={issues} studio={a.studio} />, { app });
  return { ...view, state: () => app.studio.state.getState() };
}

const reasonField = () => screen.getByPlaceholderText(/なぜ通すのか/);
const stored = (app: TestApp) => app.store.appends.flat().map((e) => [e.type, e.payload]);

describe("IssueRow", () => {
  it("records a fix and then shows the row decided", async () => {
    const { app, container } = renderRows([tooShort]);
    await userEvent.click(screen.getByRole("button", { name: "直す" }));
    await act(settle);
    expect(stored(app)).toEqual([["issue_accepted", { pageNo: 1, code: "panel-too-short", panels: ["p1-3"] }]]);
    expect(container.querySelector(".issue")!.className).toBe("issue done accepted");
    expect(screen.getByText("▸ 直すとして記録しました")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "直す" })).toBeNull();
  });

  it("asks for a reason, records nothing while it is blank, and records it as typed", async () => {
    const { app, container } = renderRows([tooShort]);
    await userEvent.click(screen.getByRole("button", { name: "承知で通す" }));
    expect(document.activeElement).toBe(reasonField());
    const record = screen.getByRole("button", { name: "記録する" });
    expect(record).toHaveProperty("disabled", true);
    await userEvent.type(reasonField(), "   {Enter}");
    expect(app.store.appends).toEqual([]);
    expect(reasonField()).toBeTruthy();
    await userEvent.type(reasonField(), "わざと{Enter}");
    await act(settle);
    expect(stored(app)).toEqual([
      ["issue_dismissed", { pageNo: 1, code: "panel-too-short", panels: ["p1-3"], why: "   わざと" }],
    ]);
    expect(container.querySelector(".issue")!.className).toBe("issue done dismissed");
    expect(screen.getByText("▸ 承知の上で通しました")).toBeTruthy();
  });

  it("keeps the typed reason when asking is cancelled and resumed", async () => {
    renderRows([tooShort]);
    await userEvent.click(screen.getByRole("button", { name: "承知で通す" }));
    await userEvent.type(reasonField(), "理由");
    await userEvent.click(screen.getByRole("button", { name: "やめる" }));
    expect(screen.queryByPlaceholderText(/なぜ通すのか/)).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "承知で通す" }));
    expect(reasonField()).toHaveProperty("value", "理由");
  });

  it("stays asking with the reason kept when the record fails, and shows the store's error", async () => {
    const app = makeTestApp();
    app.store.failWith = new Error("locked");
    renderRows([tooShort], app);
    await userEvent.click(screen.getByRole("button", { name: "承知で通す" }));
    await userEvent.type(reasonField(), "理由");
    await userEvent.click(screen.getByRole("button", { name: "記録する" }));
    await act(settle);
    expect(reasonField()).toHaveProperty("value", "理由");
    expect(app.studio.state.getState().error).toBe("記録できませんでした: locked");
    expect(app.studio.state.getState().decided).toEqual({});
  });

  it("sends nothing on Enter while an input method is composing", async () => {
    const { app } = renderRows([tooShort]);
    await userEvent.click(screen.getByRole("button", { name: "承知で通す" }));
    await userEvent.type(reasonField(), "りゆう");
    fireEvent.keyDown(reasonField(), { key: "Enter", keyCode: 229 });
    fireEvent.keyDown(reasonField(), { key: "Enter", isComposing: true });
    await act(settle);
    expect(app.store.appends).toEqual([]);
  });

  it("leaves asking on Escape without closing the overlay behind it; an input method's Escape does neither", async () => {
    const overlayClosed = vi.fn();
    const app = makeTestApp();
    renderWithStudio(
      (a) => (
        <>
          <EscapeListener layer={95} onEscape={overlayClosed} />
          <IssueList pageNo={1} issues={[tooShort]} studio={a.studio} />
        </>
      ),
      { app },
    );
    await userEvent.click(screen.getByRole("button", { name: "承知で通す" }));
    fireEvent.keyDown(reasonField(), { key: "Escape", isComposing: true });
    expect(reasonField()).toBeTruthy();
    expect(overlayClosed).not.toHaveBeenCalled();
    await userEvent.type(reasonField(), "{Escape}");
    expect(screen.queryByPlaceholderText(/なぜ通すのか/)).toBeNull();
    expect(overlayClosed).not.toHaveBeenCalled();
  });

  it("reveals the issue on the page from its flag row, decided or not", async () => {
    const app = makeTestApp();
    const { state } = renderRows([tooShort], app);
    await userEvent.click(screen.getByTitle("panel-too-short"));
    const p13 = state().nemu.pages[0]!.panels.find((p) => p.label === "p1-3")!.id;
    expect(state()).toMatchObject({ stage: "check", spot: p13 });
    await userEvent.click(screen.getByRole("button", { name: "直す" }));
    await act(settle);
    app.studio.selectStage("layout");
    app.studio.clearSpot();
    await userEvent.click(screen.getByTitle("panel-too-short"));
    expect(state()).toMatchObject({ stage: "check", spot: p13 });
  });

  it("keeps a row's asking state and reason on its issue when the issues before it go away", async () => {
    const report = createPlainStore<Issue[]>([tooMany, tooShort]);
    function Rows({ app }: { app: TestApp }) {
      const issues = useStore(report);
      return <IssueList pageNo={1} issues={issues} studio={app.studio} />;
    }
    renderWithStudio((a) => <Rows app={a} />);
    const [, second] = screen.getAllByRole("button", { name: "承知で通す" });
    await userEvent.click(second!);
    await userEvent.type(reasonField(), "短くていい");
    act(() => report.update(() => [tooShort]));
    expect(reasonField()).toHaveProperty("value", "短くていい");
    expect(screen.getByTitle("panel-too-short").closest(".issue")!.querySelector("input")).toBe(reasonField());
  });
});

describe("IssueList", () => {
  it("shows the no-flags hint with its bold phrases for a page without issues", () => {
    const { container } = renderRows([]);
    expect([...container.querySelectorAll(".hint strong")].map((e) => e.textContent)).toEqual([
      "0件",
      "通ったから良いページとは限りません",
    ]);
  });
});
