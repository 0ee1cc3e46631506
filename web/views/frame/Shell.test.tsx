import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Issue } from "../../core/check";
import { laidOutSamples } from "../../core/samples";
import { settle } from "../../core/studio/testing/harness";
import { App } from "../App";
import { makeTestApp } from "../testing/renderWithStudio";
import { renderShell } from "../testing/renderShell";

const frame = () => document.querySelector<HTMLElement>(".qz-app")!;
const separator = () => screen.getByRole("separator");
const sidebarState = () => frame().dataset["sidebar"];

describe("the sidebar's width", () => {
  const drag = (x: number) => {
    const edge = separator();
    fireEvent.pointerDown(edge, { pointerId: 1, clientX: 232 });
    fireEvent.pointerMove(edge, { pointerId: 1, clientX: x });
    fireEvent.pointerUp(edge, { pointerId: 1, clientX: x });
  };

  it.each([
    [150, 200],
    [1000, 420],
    [301.6, 302],
  ])("a drag to x = %s gives %s", (x, width) => {
    renderShell();
    drag(x);
    expect(separator().getAttribute("aria-valuenow")).toBe(String(width));
    expect(frame().style.gridTemplateColumns).toBe(`${width}px 1fr`);
  });

  it("follows the pointer live while it is dragged, and ignores moves of an uncaptured pointer", () => {
    renderShell();
    const edge = separator();
    fireEvent.pointerMove(edge, { pointerId: 1, clientX: 300 });
    expect(frame().style.gridTemplateColumns).toBe("232px 1fr");
    fireEvent.pointerDown(edge, { pointerId: 1, clientX: 232 });
    fireEvent.pointerMove(edge, { pointerId: 1, clientX: 280 });
    expect(frame().style.gridTemplateColumns).toBe("280px 1fr");
    fireEvent.pointerMove(edge, { pointerId: 2, clientX: 390 });
    expect(frame().style.gridTemplateColumns).toBe("280px 1fr");
  });

  it("steps by 16 with the arrow keys up to the bound, and returns to 232 on a double click", () => {
    renderShell();
    drag(412);
    fireEvent.keyDown(separator(), { key: "ArrowRight" });
    expect(separator().getAttribute("aria-valuenow")).toBe("420");
    fireEvent.keyDown(separator(), { key: "ArrowLeft" });
    expect(separator().getAttribute("aria-valuenow")).toBe("404");
    fireEvent.doubleClick(separator());
    expect(separator().getAttribute("aria-valuenow")).toBe("232");
    expect(separator().getAttribute("aria-valuemin")).toBe("200");
    expect(separator().getAttribute("aria-valuemax")).toBe("420");
  });

  it("keeps its width while collapsed", () => {
    renderShell();
    drag(300);
    fireEvent.click(screen.getByRole("button", { name: "サイドバーを畳む" }));
    expect(sidebarState()).toBe("collapsed");
    expect(frame().style.gridTemplateColumns).toBe("1fr");
    expect(screen.queryByRole("separator")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "サイドバーを開く" }));
    expect(frame().style.gridTemplateColumns).toBe("300px 1fr");
  });
});

describe("the sidebar shortcut", () => {
  it.each([
    ["Ctrl+B", { key: "b", ctrlKey: true }, "collapsed"],
    ["⌘B", { key: "b", metaKey: true }, "collapsed"],
    ["Ctrl+B with Caps Lock", { key: "B", ctrlKey: true }, "collapsed"],
    ["Ctrl+Shift+B", { key: "B", ctrlKey: true, shiftKey: true }, "open"],
    ["Ctrl+Alt+B", { key: "b", ctrlKey: true, altKey: true }, "open"],
    ["Ctrl+B while an input method composes", { key: "b", ctrlKey: true, keyCode: 229 }, "open"],
  ])("%s leaves the sidebar %s", (_, keys, state) => {
    renderShell();
    fireEvent.keyDown(document.body, keys);
    expect(sidebarState()).toBe(state);
  });

  it("acts while typing in the chat, and flips back on a second press", () => {
    renderShell();
    const field = screen.getAllByRole("textbox")[0]!;
    field.focus();
    const press = fireEvent.keyDown(field, { key: "b", ctrlKey: true });
    expect(press).toBe(false); // the default action was prevented
    expect(sidebarState()).toBe("collapsed");
    fireEvent.keyDown(field, { key: "b", ctrlKey: true });
    expect(sidebarState()).toBe("open");
  });

  it.each([
    ["linux", "サイドバーを畳む（Ctrl+B）"],
    ["windows", "サイドバーを畳む（Ctrl+B）"],
    ["mac", "サイドバーを畳む（⌘B）"],
  ])("is labelled for the running system (%s)", (platform, tooltip) => {
    renderShell({ platform });
    expect(screen.getByRole("button", { name: "サイドバーを畳む" }).title).toBe(tooltip);
  });
});

describe("the account footer", () => {
  const account = () => screen.getByRole("button", { name: /ゲスト/ });

  it("shows the guest with the app's initial in each language", async () => {
    const { app } = renderShell();
    expect(account().textContent).toBe("描ゲスト");
    act(() => app.studio.setLang("en"));
    expect(screen.getByRole("button", { name: /Guest/ }).textContent).toBe("QGuest");
  });

  it("opens its menu, and closes it by the settings item, the backdrop or Escape", () => {
    renderShell();
    const closers: [string, () => void][] = [
      ["settings", () => fireEvent.click(screen.getByRole("menuitem", { name: "設定…" }))],
      ["backdrop", () => fireEvent.click(document.querySelector(".qz-backdrop")!)],
      ["Escape", () => fireEvent.keyDown(screen.getByRole("menuitem"), { key: "Escape" })],
    ];
    for (const [how, close] of closers) {
      fireEvent.click(account());
      expect(account().getAttribute("aria-expanded"), how).toBe("true");
      expect(screen.getByRole("menu")).toBeTruthy();
      close();
      expect(screen.queryByRole("menu"), how).toBeNull();
      expect(account().getAttribute("aria-expanded")).toBe("false");
    }
  });

  it("lets Escape close only the topmost overlay: the guide window first, then the menu", async () => {
    const { app } = renderShell();
    fireEvent.click(account());
    act(() => app.guideChat.toggle());
    expect(app.guideChat.state.getState().open).toBe(true);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(app.guideChat.state.getState().open).toBe(false);
    expect(screen.getByRole("menu")).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("the works", () => {
  const [first, second] = laidOutSamples as [(typeof laidOutSamples)[0], (typeof laidOutSamples)[0]];

  it("lists the sample works with their counts and switches on a press of another", async () => {
    const { app } = renderShell();
    const buttons = within(document.querySelector(".work-list")!).getAllByRole("button");
    expect(buttons.map((b) => b.firstChild?.textContent)).toEqual([first.meta.title, second.meta.title]);
    expect(buttons[0]!.className).toBe("work on");
    expect(buttons[0]!.querySelector(".sub")!.textContent).toMatch(/^4ページ・\d+コマ$/);
    await settle();
    const loads = app.store.loads.length;
    fireEvent.click(buttons[0]!);
    await settle();
    expect(app.store.loads.length).toBe(loads);
    fireEvent.click(buttons[1]!);
    await waitFor(() => expect(app.studio.state.getState().nemu.id).toBe(second.id));
    expect(document.querySelector(".work.on")!.firstChild?.textContent).toBe(second.meta.title);
  });

  it("changes nothing on 新しい作品 or 書き出す", async () => {
    const { app } = renderShell();
    await settle();
    const before = app.studio.state.getState();
    fireEvent.click(screen.getByRole("button", { name: "新しい作品" }));
    fireEvent.click(screen.getByRole("button", { name: "書き出す" }));
    expect(app.studio.state.getState()).toBe(before);
  });
});

describe("start on mount", () => {
  afterEach(() => vi.restoreAllMocks());

  it("starts the studio and the update state once under StrictMode, and stops the updates on unmount", async () => {
    const app = makeTestApp();
    const stop = vi.fn();
    const init = vi.spyOn(app.studio, "init");
    const start = vi.spyOn(app.appUpdate, "start").mockReturnValue(stop);
    const { unmount } = render(
      <StrictMode>
        <App {...app} platform="linux" />
      </StrictMode>,
    );
    await settle();
    expect(init).toHaveBeenCalledTimes(1);
    expect(start).toHaveBeenCalledTimes(1);
    expect(stop).not.toHaveBeenCalled();
    unmount();
    await settle();
    expect(stop).toHaveBeenCalledTimes(1);
  });
});

describe("spot clearing", () => {
  afterEach(() => vi.useRealTimers());

  const work = laidOutSamples[0]!;
  const [a, b] = work.pages[0]!.panels;
  const naming = (label: string): Issue => ({ code: "panel-absent", panel: label });

  it.each([
    ["a spot is cleared 3,200 ms after it was lit", [] as [number, string][], 3_200],
    ["a spot moved to another panel is cleared 3,200 ms after the move", [[2_000, b!.label]], 5_200],
    ["the same panel lit again does not restart the wait", [[2_000, a!.label]], 3_200],
  ] as [string, [number, string][], number][])("%s", async (_, moves, clearedAt) => {
    vi.useFakeTimers();
    const { app } = renderShell();
    const spot = () => app.studio.state.getState().spot;
    act(() => app.studio.revealIssue(1, naming(a!.label)));
    expect(spot()).toBe(a!.id);
    let now = 0;
    const advance = (to: number) => {
      act(() => {
        vi.advanceTimersByTime(to - now);
      });
      now = to;
    };
    for (const [at, label] of moves) {
      advance(at);
      act(() => app.studio.revealIssue(1, naming(label)));
    }
    advance(clearedAt - 1);
    expect(spot()).not.toBeNull();
    advance(clearedAt);
    expect(spot()).toBeNull();
  });
});
