import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Issue } from "../../core/check";
import type { Point } from "../../core/nemu";
import type { LetterRef, StageView } from "../../core/studio";
import { deferred } from "../../core/testing/deferred";
import { b5Paper, box, pageSize, placeOf, pointer, sound, speech, testPage, testPanel } from "../testing/pageFixtures";
import { LocaleProvider } from "../kit";
import { PageView, type PageViewProps } from "./PageView";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const twoPanels = testPage([
  testPanel("p1-1", box(0.5, 0, 1, 0.5), {
    balloons: [speech("はい", [0.5, 0.5])],
    sfx: [sound("ドン", [0.2, 0.2], { size: 0.1 })],
  }),
  testPanel("p1-2", box(0, 0.5, 1, 1), { fx: ["flashback"], isVoid: true, frame: "bold" }),
]);

function pageOf(props: Partial<PageViewProps>, lang: "ja" | "en" = "ja") {
  return (
    <LocaleProvider locale={lang}>
      <PageView
        page={twoPanels}
        characters={[]}
        view="doc"
        size={pageSize}
        paper={b5Paper}
        writingMode="vertical"
        {...props}
      />
    </LocaleProvider>
  );
}

function draw(props: Partial<PageViewProps> = {}, lang: "ja" | "en" = "ja") {
  return render(pageOf(props, lang));
}

describe("PageView", () => {
  it("draws only the blank slot, at the full page size, for no page", () => {
    const { container } = draw({ page: null }, "en");
    const slot = container.firstElementChild as HTMLElement;
    expect(slot.className).toBe("page blank");
    expect(slot.textContent).toBe("(cover side — blank)");
    expect([slot.style.width, slot.style.height]).toEqual(["400px", "565px"]);
    expect(slot.children).toHaveLength(0);
  });

  it("draws the guide, the panels bottom to top, the letters and the page number", () => {
    const { container } = draw();
    const page = container.querySelector(".page") as HTMLElement;
    expect(page.style.fontSize).toBe("8.6px");
    expect([...page.children].map((c) => c.getAttribute("class"))).toEqual([
      "pagemarks",
      "pwrap",
      "pwrap",
      "letters",
      "no",
    ]);
    expect([...page.querySelectorAll(".pwrap")].map((p) => p.getAttribute("data-panel"))).toEqual(["p1-2", "p1-1"]);
    expect(page.querySelector(".no")!.textContent).toBe("P.1");
  });

  it("clips each panel to its outline and fades a flashback's content but not its marks", () => {
    const { container } = draw({ view: "frames" });
    const [faded, plain] = [...container.querySelectorAll<HTMLElement>(".pclip")];
    expect(plain!.style.clipPath).toBe("polygon(100.000% 0.000%, 0.000% 0.000%, 0.000% 100.000%, 100.000% 100.000%)");
    expect(faded!.style.opacity).toBe("0.42");
    expect(plain!.style.opacity).toBe("");
    // The void panel has no frame even though it asks for a bold one.
    expect(container.querySelectorAll(".pframe")).toHaveLength(1);
    expect(container.querySelector(".pframe polygon")!.getAttribute("stroke-width")).toBe("4.2");
  });

  it.each<[StageView, boolean, string[], string]>([
    ["doc", true, [], "hidden"],
    ["frames", false, ["2", "1"], "hidden"],
    ["check", false, ["2", "1"], "hidden"],
    ["art", true, ["バストアップ・水平", "バストアップ・水平"], "hidden"],
    ["press", true, [], "visible"],
  ])("in the %s view draws letters: %s, marks %j, overflow %s", (view, letters, marks, overflow) => {
    const { container } = draw({ view });
    expect((container.querySelector(".page") as HTMLElement).style.overflow).toBe(overflow);
    expect(container.querySelector(".letters") !== null).toBe(letters);
    expect([...container.querySelectorAll(".pmarks > *")].map((m) => m.textContent)).toEqual(marks);
  });

  it("shows a flag badge only in the check view, counting each naming issue", () => {
    const issues = [
      { code: "panel-too-short", panel: "p1-1" },
      { code: "stacking-order", lower: "p1-1", upper: "p1-2" },
    ] as unknown as Issue[];
    const flags = (view: StageView, given?: readonly Issue[]) => {
      const { container, unmount } = draw({ view, ...(given ? { issues: given } : {}) });
      const badges = [...container.querySelectorAll(".flag")].map((f) => f.textContent);
      unmount();
      return badges;
    };
    expect(flags("check", issues)).toEqual(["1", "2"]);
    expect(flags("frames", issues)).toEqual([]);
    expect(flags("check")).toEqual([]);
  });

  it("shows the preferred art in the base layer only, falling back to the other kind", () => {
    const art = { "w:p1-1:rough": "r1", "w:p1-1:final": "f1", "w:p1-2:final": "f2" };
    const artUrls = { r1: "data:image/png;base64,cm91Z2g=", f1: "data:image/png;base64,ZmluYWw=", f2: "data:f2" };
    const { container } = draw({ view: "art", art, artUrls, artWorkId: "w", artRough: true });
    const images = [...container.querySelectorAll<HTMLImageElement>(".layer .art")];
    expect(images.map((img) => img.getAttribute("src"))).toEqual(["data:f2", artUrls.r1]);
    expect(images.every((img) => img.alt === "" && img.getAttribute("draggable") === "false")).toBe(true);
    expect(container.querySelectorAll(".layer.plate")).toHaveLength(2);
  });

  it("lets clickable panels answer a click, Enter and Space, and leaves others out of the tab order", () => {
    const onPickPanel = vi.fn();
    const { container, unmount } = draw({ onPickPanel });
    const panel = container.querySelector('[data-panel="p1-1"]') as HTMLElement;
    expect(panel.getAttribute("role")).toBe("button");
    expect(panel.tabIndex).toBe(0);
    fireEvent.click(panel);
    fireEvent.keyDown(panel, { key: "Enter" });
    fireEvent.keyDown(panel, { key: " " });
    fireEvent.keyDown(panel, { key: "a" });
    expect(onPickPanel.mock.calls).toEqual([["id-p1-1"], ["id-p1-1"], ["id-p1-1"]]);
    unmount();
    const still = draw().container.querySelector('[data-panel="p1-1"]') as HTMLElement;
    expect([still.getAttribute("role"), still.getAttribute("tabindex")]).toEqual([null, null]);
  });

  it("marks the selected letter only when all four fields of its reference match", () => {
    const selected = (letter: LetterRef) =>
      [...draw({ letter }).container.querySelectorAll(".sel")].map((el) => el.getAttribute("data-letter"));
    expect(selected({ pageNo: 1, label: "p1-1", kind: "sfx", index: 0 })).toEqual(["sfx"]);
    cleanup();
    expect(selected({ pageNo: 2, label: "p1-1", kind: "sfx", index: 0 })).toEqual([]);
  });

  it("draws unknown balloon types and tails without an outline and without failing", () => {
    const odd = testPage([
      testPanel("p1-1", box(0, 0, 0, 0), {
        balloons: [
          speech("a", [0.5, 0.5], { type: "bogus" as never, tail: "sideways" as never }),
          speech("b", [0.5, 0.5], { type: "constructor" as never, tail: "toString" as never }),
        ],
        layers: [{ rect: [0, 0, 0, 1] }],
      }),
    ]);
    const { container } = draw({ page: odd });
    expect(container.querySelectorAll(".balloon")).toHaveLength(2);
    expect(container.querySelector(".bshape")).toBeNull();
    expect(container.innerHTML).not.toContain("NaN");
  });
});

describe("letter drag", () => {
  const balloonOf = (container: Element) => container.querySelector(".balloon") as HTMLElement;

  function dragSetup(onMoveLetter: (ref: LetterRef, at: Point) => unknown = () => undefined) {
    const onPickLetter = vi.fn();
    const onMove = vi.fn(onMoveLetter);
    const view = draw({ view: "letter", onPickLetter, onMoveLetter: onMove });
    return { ...view, onPickLetter, onMove, balloon: balloonOf(view.container) };
  }

  it("only picks on a press without a move", () => {
    const { balloon, onPickLetter, onMove } = dragSetup();
    pointer.down(balloon, 300, 141);
    pointer.up(balloon, 300, 141);
    expect(onPickLetter).toHaveBeenCalledWith({ pageNo: 1, label: "p1-1", kind: "balloon", index: 0 });
    expect(onMove).not.toHaveBeenCalled();
  });

  it("follows the pointer and commits the last move's place on pointer-up, unclamped", () => {
    const { balloon, onMove } = dragSetup();
    pointer.down(balloon, 300, 141);
    pointer.move(balloon, 240, 56.5);
    expect(placeOf(balloon)[0]).toBeCloseTo(0.6);
    pointer.move(balloon, -40, 0);
    pointer.up(balloon, 0, 0);
    expect(onMove).toHaveBeenCalledTimes(1);
    expect(onMove.mock.calls[0]![1]).toEqual([-1.2, 0]);
  });

  it("never commits a drag ended by pointer-cancel, and puts the letter back", () => {
    const { balloon, onMove } = dragSetup();
    pointer.down(balloon, 300, 141);
    pointer.move(balloon, 240, 56.5);
    pointer.cancel(balloon, 0, 0);
    expect(onMove).not.toHaveBeenCalled();
    expect(placeOf(balloon)).toEqual([0.75, 0.25]);
    // Later moves of the ended drag do nothing.
    pointer.move(balloon, 100, 100);
    expect(placeOf(balloon)).toEqual([0.75, 0.25]);
  });

  it("keeps the dropped letter in place until the edit fails, then returns it", async () => {
    const edit = deferred<void>();
    const { balloon } = dragSetup(() => edit.promise);
    pointer.down(balloon, 300, 141);
    pointer.move(balloon, 240, 56.5);
    pointer.up(balloon, 240, 56.5);
    expect(placeOf(balloon)[0]).toBeCloseTo(0.6);
    await act(async () => edit.resolve());
    expect(placeOf(balloon)).toEqual([0.75, 0.25]);
  });

  it("keeps the dropped letter in place when the edit lands with the new anchor", async () => {
    const edit = deferred<void>();
    const { balloon, rerender } = dragSetup(() => edit.promise);
    pointer.down(balloon, 300, 141);
    pointer.move(balloon, 240, 56.5);
    pointer.up(balloon, 240, 56.5);
    const moved = testPage([{ ...twoPanels.panels[0]!, balloons: [speech("はい", [0.2, 0.2])] }, twoPanels.panels[1]!]);
    rerender(pageOf({ page: moved, view: "letter", onMoveLetter: () => edit.promise }));
    expect(placeOf(balloon)[0]).toBeCloseTo(0.6);
    await act(async () => edit.resolve());
    expect(placeOf(balloon)[0]).toBeCloseTo(0.6);
    expect(placeOf(balloon)[1]).toBeCloseTo(0.1);
  });

  it("does not take the pointer for letters of a page without a move callback", () => {
    const { container } = draw({ view: "letter" });
    expect(container.querySelector(".letters")!.className).toBe("letters");
    expect(container.querySelector(".grab")).toBeNull();
  });
});

describe("balloon outline", () => {
  it("fits the outline to the text's layout size, not its transformed size", () => {
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(100);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(40);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      width: 50,
      height: 20,
      left: 0,
      top: 0,
    } as DOMRect);
    const { container } = draw();
    const balloon = container.querySelector(".balloon") as HTMLElement;
    expect(container.querySelector(".bshape")!.getAttribute("viewBox")).toMatch(/^0 0 174\.3\d* 74\.9\d*$/);
    expect(balloon.style.padding).toMatch(/^17\.4\d*px 37\.1\d*px$/);
    expect(container.querySelector(".bshape path")!.getAttribute("stroke-width")).toBe("1.21");
  });

  it("gives a tailed thought balloon three bubbles and a double cloud two rings", () => {
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(60);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(80);
    const page = testPage([
      testPanel("p1-1", box(0, 0, 1, 1), {
        balloons: [
          speech("考", [0.3, 0.3], { type: "thought", tail: "bottom-left" }),
          speech("雲", [0.6, 0.6], { type: "cloud2" }),
          speech("無", [0.6, 0.6], { type: "thought" }),
        ],
      }),
    ]);
    const { container } = draw({ page });
    const [thought, cloud, lone] = [...container.querySelectorAll(".balloon")];
    expect(thought!.querySelectorAll(".bubble")).toHaveLength(3);
    expect(cloud!.querySelectorAll(".bshape path")).toHaveLength(2);
    expect(lone!.querySelectorAll(".bubble")).toHaveLength(0);
  });

  it("writes a sound effect's size, rotation and writing mode", () => {
    const { container } = draw({ writingMode: "horizontal" });
    const sfx = container.querySelector(".sfx") as HTMLElement;
    expect(sfx.style.transform).toBe("translate(-50%,-50%) rotate(0deg)");
    expect(sfx.style.writingMode).toBe("horizontal-tb");
    // size 0.1 × box height 0.5 × 257/182 ÷ 0.0215 em
    expect(parseFloat(sfx.style.fontSize)).toBeCloseTo((0.1 * 0.5 * 257) / 182 / 0.0215, 6);
  });
});
