import { act, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { StrictMode, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createPlainStore } from "../../core/stores";
import { EscapeListener } from "./EscapeListener";
import { kitTexts, LocaleProvider } from "./locale";
import { shellTexts } from "./texts/shell";
import { useElementSize } from "./useElementSize";
import { useKeydown } from "./useKeydown";
import { useMount } from "./useMount";
import { useStickToBottom } from "./useStickToBottom";
import { useStore } from "./useStore";

const flushMicrotasks = () => act(async () => undefined);

describe("useMount", () => {
  it("starts once under StrictMode and stops once on unmount", async () => {
    const start = vi.fn();
    const stop = vi.fn();
    function Probe() {
      useMount(() => {
        start();
        return stop;
      });
      return null;
    }
    const view = render(
      <StrictMode>
        <Probe />
      </StrictMode>,
    );
    await flushMicrotasks();
    expect(start).toHaveBeenCalledTimes(1);
    expect(stop).not.toHaveBeenCalled();
    view.unmount();
    await waitFor(() => expect(stop).toHaveBeenCalled());
    await flushMicrotasks();
    expect(stop).toHaveBeenCalledTimes(1);
  });
});

describe("useStore", () => {
  it("re-renders a component only when its selected slice changes", () => {
    const store = createPlainStore({ typed: "", pages: ["p1"] });
    let pageRenders = 0;
    function Pages() {
      const pages = useStore(store, (s) => s.pages);
      pageRenders += 1;
      return <p>{pages.join(",")}</p>;
    }
    render(<Pages />);
    act(() => store.update((s) => ({ ...s, typed: "a" })));
    act(() => store.update((s) => ({ ...s, typed: "ab" })));
    expect(pageRenders).toBe(1);
    act(() => store.update((s) => ({ ...s, pages: ["p1", "p2"] })));
    expect(pageRenders).toBe(2);
    expect(screen.getByText("p1,p2")).toBeTruthy();
  });

  it("without a selector follows every new value", () => {
    const store = createPlainStore({ n: 1 });
    function Whole() {
      return <p>n={useStore(store).n}</p>;
    }
    render(<Whole />);
    act(() => store.update(() => ({ n: 2 })));
    expect(screen.getByText("n=2")).toBeTruthy();
  });
});

describe("kitTexts", () => {
  const useShellTexts = kitTexts("shell", shellTexts);
  function Tooltip() {
    return <p>{useShellTexts()("collapseWithShortcut")}</p>;
  }
  it.each([
    ["ja", "mac", "サイドバーを畳む（⌘B）"],
    ["ja", "linux", "サイドバーを畳む（Ctrl+B）"],
    ["en", "linux", "Collapse sidebar (Ctrl+B)"],
  ] as const)("reads the %s text on %s", (locale, platform, expected) => {
    render(
      <LocaleProvider locale={locale} platform={platform}>
        <Tooltip />
      </LocaleProvider>,
    );
    expect(screen.getByText(expected)).toBeTruthy();
  });

  it("outside any provider speaks Japanese with mac keys", () => {
    render(<Tooltip />);
    expect(screen.getByText("サイドバーを畳む（⌘B）")).toBeTruthy();
  });
});

describe("useStickToBottom", () => {
  function Box({ items }: { items: number }) {
    const { ref, onScroll } = useStickToBottom(items);
    return (
      <div ref={ref} onScroll={onScroll} data-testid="box">
        {Array.from({ length: items }, (_, i) => (
          <p key={i}>{i}</p>
        ))}
      </div>
    );
  }
  function sized(box: HTMLElement, scrollHeight: number, clientHeight: number) {
    Object.defineProperty(box, "scrollHeight", { configurable: true, get: () => scrollHeight });
    Object.defineProperty(box, "clientHeight", { configurable: true, get: () => clientHeight });
  }
  it.each([
    [79, true],
    [80, false],
  ])("a box scrolled %i px above its end follows new content: %s", (above, follows) => {
    const view = render(<Box items={1} />);
    const box = screen.getByTestId("box");
    sized(box, 1000, 200);
    box.scrollTop = 1000 - 200 - above;
    fireEvent.scroll(box);
    sized(box, 1400, 200);
    view.rerender(<Box items={2} />);
    expect(box.scrollTop).toBe(follows ? 1400 : 1000 - 200 - above);
  });
});

describe("useElementSize", () => {
  const observers: { target: Element; report: (w: number, h: number) => void; live: boolean }[] = [];
  class FakeResizeObserver {
    constructor(private readonly callback: ResizeObserverCallback) {}
    observe(target: Element) {
      const entry = {
        target,
        live: true,
        report: (width: number, height: number) => {
          if (entry.live)
            this.callback(
              [{ contentRect: { width, height } } as ResizeObserverEntry],
              this as unknown as ResizeObserver,
            );
        },
      };
      observers.push(entry);
    }
    disconnect() {
      for (const o of observers) o.live = false;
    }
    unobserve() {}
  }
  afterEach(() => {
    vi.unstubAllGlobals();
    observers.length = 0;
  });

  function Sized({ show, which }: { show: boolean; which: string }) {
    const [ref, size] = useElementSize();
    return (
      <>
        <p>
          {size.width}×{size.height}
        </p>
        {show && <div ref={ref} key={which} data-testid={which} />}
      </>
    );
  }

  it("starts at 0×0, follows an element that mounts late and one that replaces it", () => {
    vi.stubGlobal("ResizeObserver", FakeResizeObserver);
    const view = render(<Sized show={false} which="a" />);
    expect(screen.getByText("0×0")).toBeTruthy();
    view.rerender(<Sized show={true} which="a" />);
    act(() => observers.at(-1)!.report(300, 200));
    expect(screen.getByText("300×200")).toBeTruthy();
    view.rerender(<Sized show={true} which="b" />);
    const latest = observers.at(-1)!;
    expect(latest.target).toBe(screen.getByTestId("b"));
    act(() => latest.report(640, 480));
    expect(screen.getByText("640×480")).toBeTruthy();
  });
});

describe("window keys", () => {
  function Keys({ onKey }: { onKey: (key: string) => void }) {
    useKeydown((e) => onKey(e.key));
    return <input aria-label="field" />;
  }
  it("ignores composition and keys typed into fields, takes the rest", () => {
    const onKey = vi.fn();
    render(<Keys onKey={onKey} />);
    fireEvent.keyDown(window, { key: "ArrowLeft" });
    fireEvent.keyDown(window, { key: "ArrowLeft", keyCode: 229 });
    fireEvent.keyDown(screen.getByLabelText("field"), { key: "ArrowRight" });
    expect(onKey.mock.calls).toEqual([["ArrowLeft"]]);
  });

  function Overlays() {
    const [open, setOpen] = useState({ menu: true, guide: true, reader: true });
    const close = (name: keyof typeof open) => () => setOpen((o) => ({ ...o, [name]: false }));
    return (
      <>
        <p>
          {Object.keys(open)
            .filter((k) => open[k as keyof typeof open])
            .join(",") || "none"}
        </p>
        {open.reader && <EscapeListener layer={30} onEscape={close("reader")} />}
        {open.guide && <EscapeListener layer={95} onEscape={close("guide")} />}
        {open.menu && <EscapeListener layer={95} onEscape={close("menu")} />}
      </>
    );
  }
  it("closes one overlay per Escape, the topmost first", () => {
    render(<Overlays />);
    const escape = () => act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    escape();
    expect(screen.getByText("guide,reader")).toBeTruthy();
    escape();
    expect(screen.getByText("reader")).toBeTruthy();
    act(() => void fireEvent.keyDown(window, { key: "Escape", isComposing: true }));
    expect(screen.getByText("reader")).toBeTruthy();
    escape();
    expect(screen.getByText("none")).toBeTruthy();
  });
});
