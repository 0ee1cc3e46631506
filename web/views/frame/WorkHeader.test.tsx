import { act, fireEvent, screen, waitFor } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { laidOutSamples } from "../../core/samples";
import { settle } from "../../core/studio/testing/harness";
import { deferred } from "../../core/testing/deferred";
import { renderShell, seedRecord } from "../testing/renderShell";
import { makeTestApp } from "../testing/renderWithStudio";

const work = laidOutSamples[0]!;
const q = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector)!;

describe("the split", () => {
  it.each([
    ["no events", 0, 0, "ja", "記録なし", "0%", "100%"],
    ["3 user and 1 AI event", 3, 1, "ja", "人 75%（4件）", "75%", "25%"],
    ["3 user and 1 AI event, in English", 3, 1, "en", "Human 75% — 4 in the record", "75%", "25%"],
  ] as const)("with %s reads %s", async (_, users, ais, lang, text, human, ai) => {
    const app = makeTestApp();
    await seedRecord(app.store, work.id, users, ais);
    app.studio.setLang(lang);
    renderShell({ app });
    await waitFor(() => expect(q(".split .muted").textContent).toBe(text));
    expect(q(".split .h").style.width).toBe(human);
    expect(q(".split .a").style.width).toBe(ai);
  });
});

describe("the page band", () => {
  const band = () => [...document.querySelectorAll<HTMLButtonElement>(".page-band button")];
  const marked = () => band().flatMap((b, i) => (b.classList.contains("on") ? [i + 1] : []));

  it("labels every page and marks both pages of the spread in two-page mode", () => {
    const { app } = renderShell();
    expect(band().map((b) => b.textContent)).toEqual(work.pages.map((p) => `P.${p.page}\u3000${p.note}`));
    expect(band()[1]!.title).toBe(work.pages[1]!.note);
    expect(app.studio.state.getState().twoPage).toBe(true);
    expect(marked()).toEqual([1]);
    fireEvent.click(band()[2]!);
    expect(marked()).toEqual([2, 3]);
    // Single pages keep the spread's first-read page.
    act(() => app.studio.setTwoPage(false));
    expect(marked()).toEqual([2]);
  });
});

describe("the store line", () => {
  it("shows … until the store path arrives, then the path and the event count", async () => {
    const path = deferred<string | null>();
    const app = makeTestApp({ studio: { runtime: "webkitgtk", storePath: () => path.promise } });
    await seedRecord(app.store, work.id, 2, 0);
    renderShell({ app });
    expect(q(".store-line code").textContent).toBe("…");
    expect(q(".store-line").textContent).toContain("記録の置き場所");
    await settle();
    expect(q(".store-line code").textContent).toBe("…");
    path.resolve("/data/app.quillmar.desktop/events.sqlite3");
    await waitFor(() => expect(q(".store-line code").textContent).toBe("/data/app.quillmar.desktop/events.sqlite3"));
    expect(q(".store-line .count").textContent).toBe("イベント 2 件");
  });

  it("warns in the browser that the record lives in the tab only", () => {
    renderShell();
    expect(q(".store-line").className).toBe("store-line browser");
    expect(q(".store-line").textContent).toBe("⚠ ブラウザで開いています。記録はこのタブの中だけで、閉じると消えます");
  });
});

describe("the error line", () => {
  it("shows a store text as text, never as markup, until it is closed", async () => {
    const app = makeTestApp();
    app.store.failWith = new Error('<img src="x" onerror="alert(1)"><b>壊れた</b>');
    renderShell({ app });
    await waitFor(() => expect(document.querySelector(".error-line")).not.toBeNull());
    const line = q(".error-line");
    expect(line.textContent).toContain('<img src="x" onerror="alert(1)"><b>壊れた</b>');
    expect(line.querySelector("img, b")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "閉じる" }));
    expect(document.querySelector(".error-line")).toBeNull();
    expect(app.studio.state.getState().error).toBeNull();
  });
});

describe("the header's controls", () => {
  it("toggles the chat pane and says which way it will go", () => {
    renderShell();
    const toggle = screen.getByRole("button", { name: "相談の欄" });
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    expect(toggle.title).toBe("相談の欄を隠す");
    expect(q(".stage").className).toBe("stage");
    fireEvent.click(toggle);
    expect(toggle.getAttribute("aria-pressed")).toBe("false");
    expect(toggle.title).toBe("相談の欄を出す");
    expect(q(".stage").className).toBe("stage no-chat");
  });

  it("switches the language and keeps the choice", async () => {
    const { app } = renderShell();
    const english = screen.getByRole("button", { name: "English" });
    expect(screen.getByRole("button", { name: "日本語" }).className).toBe("on");
    // The tooltip under the pointer reads the same in both languages, so none of the old one stays.
    expect(q(".langswitch").title).toBe("言語 / Language");
    fireEvent.click(english);
    expect(english.className).toBe("on");
    expect(q(".langswitch").title).toBe("言語 / Language");
    expect(q(".langswitch").getAttribute("aria-label")).toBe("Language");
    expect(app.saved).toEqual(["en"]);
    expect(screen.getByRole("button", { name: "Read" })).toBeTruthy();
    expect(q(".work-sub").textContent).toMatch(/ \/ 4 pages \/ \d+ panels$/);
  });

  it("draws its icons as SVG with their stroke, hidden from screen readers", () => {
    renderShell();
    const icons = [...document.querySelectorAll(".work-header button > *:not(span)")];
    expect(icons.length).toBeGreaterThanOrEqual(3);
    for (const icon of icons) {
      expect(icon.namespaceURI).toBe("http://www.w3.org/2000/svg");
      expect(icon.localName).toBe("svg");
      expect(icon.getAttribute("stroke-width")).toBe("2");
      expect(icon.getAttribute("aria-hidden")).toBe("true");
    }
  });

  it("opens the reader", async () => {
    const { app } = renderShell();
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "読む" }));
    expect(app.studio.state.getState().reader).toBe(true);
  });
});
