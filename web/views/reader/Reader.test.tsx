import { act, fireEvent, screen, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Direction } from "../../core/nemu";
import { fitPageSize, paperFor } from "../../core/paper";
import type { StudioState } from "../../core/studio";
import { useState } from "react";
import { EscapeListener, useStore } from "../kit";
import { renderWithStudio, type TestApp } from "../testing/renderWithStudio";
import { fixedElementSize } from "../testing/pageFixtures";
import { Reader } from "./Reader";

let restoreSize: () => void;
beforeEach(() => {
  restoreSize = fixedElementSize(900, 300);
});
afterEach(() => restoreSize());

function openReader(change: (s: StudioState) => Partial<StudioState> = () => ({})) {
  const view = renderWithStudio((app) => (
    <div>
      <main className="studio">
        <button type="button">studio button</button>
        <input aria-label="guide input" />
      </main>
      <Reader studio={app.studio} />
    </div>
  ));
  act(() => view.app.studio.state.update((s) => ({ ...s, reader: true, ...change(s) })));
  return view;
}

const state = (app: TestApp) => app.studio.state.getState();
const withDirection = (direction: Direction) => (s: StudioState) => ({
  nemu: { ...s.nemu, meta: { ...s.nemu.meta, direction } },
});

describe("Reader paging", () => {
  it.each([
    ["rtl", "◀", 1],
    ["rtl", "▶", -1],
    ["rtl", "ArrowLeft", 1],
    ["rtl", "ArrowRight", -1],
    ["ltr", "◀", -1],
    ["ltr", "▶", 1],
    ["ltr", "ArrowLeft", -1],
    ["ltr", "ArrowRight", 1],
  ] as const)("in a %s work, %s steps the spread by %d", (direction, control, step) => {
    const { app } = openReader((s) => ({ ...withDirection(direction)(s), spread: 1 }));
    if (control.startsWith("Arrow")) fireEvent.keyDown(window, { key: control });
    else fireEvent.click(screen.getByRole("button", { name: control }));
    expect(state(app).spread).toBe(1 + step);
  });

  it("turns no page for keys typed into its stage select or a text field, or with a modifier", () => {
    const { app } = openReader((s) => ({ ...withDirection("rtl")(s), spread: 1 }));
    fireEvent.keyDown(screen.getByRole("combobox", { name: "工程" }), { key: "ArrowLeft" });
    fireEvent.keyDown(screen.getByRole("textbox", { hidden: true }), { key: "ArrowRight" });
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    expect(state(app).spread).toBe(1);
  });

  it("shows where the spread stands and the visible page's note", () => {
    const { app, container } = openReader(() => ({ spread: 1 }));
    const labels = [...container.querySelectorAll(".rfoot .label:not(.sizer)")].map((l) => l.textContent);
    const pages = state(app).nemu.pages;
    expect(labels).toEqual([`P.2–3 / ${pages.length}ページ（2 / 3）`, pages[1]!.note]);
  });
});

describe("Reader controls", () => {
  it("switches themes, page mode and stage through the studio", () => {
    const { app, container } = openReader();
    fireEvent.click(screen.getByRole("button", { name: "黒" }));
    expect(container.querySelector(".rstage")!.className).toBe("rstage dark");
    fireEvent.click(screen.getByRole("button", { name: "生成り" }));
    expect(state(app).readerTheme).toBe("cream");
    fireEvent.click(screen.getByRole("button", { name: "単ページ" }));
    expect(state(app).twoPage).toBe(false);
    expect(screen.getByRole("button", { name: "単ページ" }).className).toBe("on");
    const select = screen.getByRole("combobox", { name: "工程" }) as HTMLSelectElement;
    expect([...select.options].map((o) => o.textContent)[3]).toBe("4. コマ割り");
    fireEvent.change(select, { target: { value: "check" } });
    expect(state(app).stage).toBe("check");
  });

  it("lists the pages with 16 characters of their notes, marked as cut, and goes to one", () => {
    const { app } = openReader((s) => ({
      nemu: { ...s.nemu, pages: s.nemu.pages.map((p) => ({ ...p, note: "一二三四五六七八九十壱弐参四五六七八" })) },
    }));
    fireEvent.click(screen.getByRole("button", { name: "目次" }));
    const toc = screen.getByRole("navigation", { name: "目次" });
    const entries = within(toc).getAllByRole("button");
    expect(entries[2]!.textContent).toBe("P.3\u3000一二三四五六七八九十壱弐参四五六…");
    fireEvent.click(entries[2]!);
    expect(state(app).spread).toBe(1);
    expect(state(app).toc).toBe(false);
  });

  it("draws the pages without art, flags, selection or pointer callbacks", () => {
    const { container } = openReader((s) => ({ stage: "check", panel: s.nemu.pages[0]!.panels[0]!.id }));
    expect(container.querySelectorAll(".reader .page:not(.blank)")).toHaveLength(1);
    expect(container.querySelector(".reader .flag, .reader .art, .reader .clickable, .reader .editable")).toBeNull();
    expect(container.querySelectorAll(".reader .pwrap.sel")).toHaveLength(1);
    // The stage area is 300 px high: the pages fit into 248 px.
    const fitted = fitPageSize(paperFor("B5"), 900, 248, 2);
    expect((container.querySelector(".reader .page") as HTMLElement).style.height).toBe(`${fitted.ph}px`);
  });
});

describe("Reader as an overlay", () => {
  function ReaderWhenOpen({ app }: { app: TestApp }) {
    const open = useStore(app.studio.state, (s) => s.reader);
    return open ? <Reader studio={app.studio} /> : null;
  }

  function Dialog() {
    const [open, setOpen] = useState(true);
    return open ? <EscapeListener layer={40} onEscape={() => setOpen(false)} /> : null;
  }

  function Frame({ app, dialog = false }: { app: TestApp; dialog?: boolean }) {
    return (
      <div>
        <main>
          <button type="button">studio button</button>
        </main>
        <aside className="guide-window" style={{ position: "fixed", zIndex: 40 }}>
          <input aria-label="guide input" />
        </aside>
        <ReaderWhenOpen app={app} />
        {dialog ? <Dialog /> : null}
      </div>
    );
  }

  it("makes the studio below inert, takes focus, and gives both back on close", () => {
    const view = renderWithStudio((app) => <Frame app={app} />);
    const main = view.container.querySelector("main")!;
    const studioButton = view.getByRole("button", { name: "studio button" });
    studioButton.focus();
    act(() => view.app.studio.setReader(true));
    expect(main.hasAttribute("inert")).toBe(true);
    expect(view.container.querySelector(".guide-window")!.hasAttribute("inert")).toBe(false);
    expect(document.activeElement).toBe(view.container.querySelector(".reader"));
    act(() => view.app.studio.setReader(false));
    expect(view.container.querySelector(".reader")).toBeNull();
    expect(main.hasAttribute("inert")).toBe(false);
    expect(document.activeElement).toBe(studioButton);
  });

  it("closes only the topmost overlay per Escape: the dialog above, then the contents, then the reader", () => {
    const view = renderWithStudio((app) => <Frame app={app} dialog />);
    act(() => {
      view.app.studio.setReader(true);
      view.app.studio.toggleToc();
    });
    const escape = () => fireEvent.keyDown(window, { key: "Escape" });
    escape();
    expect(state(view.app)).toMatchObject({ reader: true, toc: true });
    escape();
    expect(state(view.app)).toMatchObject({ reader: true, toc: false });
    escape();
    expect(state(view.app).reader).toBe(false);
  });
});
