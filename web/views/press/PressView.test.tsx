import { act, fireEvent, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { printCss, pressSheetFor } from "../../core/press";
import { settle } from "../../core/studio/testing/harness";
import { StagePane } from "../stages/StagePane";
import { fixedElementSize } from "../testing/pageFixtures";
import { renderWithStudio } from "../testing/renderWithStudio";
import { PressView } from "./PressView";

afterEach(() => vi.unstubAllGlobals());

const printStyle = () => document.getElementById("quil-print-css");

describe("the press view", () => {
  it("keeps the print style exactly while it is shown", () => {
    const restore = fixedElementSize(800, 600);
    try {
      const { app, unmount } = renderWithStudio((a) => <StagePane studio={a.studio} />);
      expect(printStyle()).toBeNull();
      act(() => app.studio.selectStage("press"));
      expect(printStyle()?.textContent).toBe(printCss(pressSheetFor("B5", 3)));
      expect(printStyle()?.parentElement).toBe(document.head);
      act(() => app.studio.selectStage("letter"));
      expect(printStyle()).toBeNull();
      act(() => app.studio.selectStage("press"));
      expect(document.querySelectorAll("#quil-print-css")).toHaveLength(1);
      unmount();
      expect(printStyle()).toBeNull();
    } finally {
      restore();
    }
  });

  it("names the document after the work while it is shown, for the PDF's file name", () => {
    const restore = fixedElementSize(800, 600);
    try {
      document.title = "quillmar";
      const { app, unmount } = renderWithStudio((a) => <StagePane studio={a.studio} />);
      act(() => app.studio.selectStage("press"));
      expect(document.title).toBe(app.studio.state.getState().nemu.meta.title);
      act(() => app.studio.selectStage("letter"));
      expect(document.title).toBe("quillmar");
      act(() => app.studio.selectStage("press"));
      unmount();
      expect(document.title).toBe("quillmar");
    } finally {
      restore();
    }
  });

  it("draws one sheet per page with the bleed around the trim", () => {
    renderWithStudio((a) => <PressView studio={a.studio} />);
    const sheets = document.querySelectorAll<HTMLElement>(".sheets .pagewrap");
    expect(sheets).toHaveLength(4);
    expect(parseFloat(sheets[0]!.style.padding)).toBeCloseTo((3 * 96) / 25.4, 3);
    expect(document.querySelector(".press-size")?.textContent).toContain("188×263mm × 4ページ");
  });

  it("records the export, then prints, even when the record cannot be stored", async () => {
    // The DOM of these tests has no print function; the view calls the window's.
    const print = vi.fn();
    vi.stubGlobal("print", print);
    const { app } = renderWithStudio((a) => <PressView studio={a.studio} />);
    app.store.failWith = new Error("locked");
    fireEvent.click(screen.getByRole("button", { name: "入稿用に書き出す（印刷 → PDF）" }));
    await act(settle);
    expect(print).toHaveBeenCalledTimes(1);
    expect(app.studio.state.getState().error).toBe("記録できませんでした: locked");
    app.store.failWith = null;
    fireEvent.click(screen.getByRole("button", { name: "入稿用に書き出す（印刷 → PDF）" }));
    await act(settle);
    expect(print).toHaveBeenCalledTimes(2);
    expect((await app.store.load(app.studio.state.getState().nemu.id)).map((e) => e.type)).toEqual(["press_exported"]);
  });

  it("names the desktop print dialog's own choices in the desktop program", () => {
    renderWithStudio((a) => <PressView studio={a.studio} />, { studio: { runtime: "quillmar-desktop" } });
    expect(document.querySelector(".press-howto")?.textContent).toContain("ファイルに出力する");
  });
});
