import { act, fireEvent, screen, within } from "@testing-library/preact";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { chatTexts } from "../../core/studio";
import { settle } from "../../core/studio/testing/harness";
import { renderWithStudio, type TestApp } from "../testing/renderWithStudio";
import { ChatPane } from "./ChatPane";

function renderPane() {
  const view = renderWithStudio((a) => <ChatPane studio={a.studio} />);
  const state = () => view.app.studio.state.getState();
  const composer = () => screen.getByPlaceholderText(/指示する・相談する/) as HTMLTextAreaElement;
  const messages = () => [...view.container.querySelectorAll<HTMLElement>(".messages > .msg")];
  return { ...view, state, composer, messages };
}

const userLines = (app: TestApp) =>
  app.studio.state
    .getState()
    .messages.filter((m) => m.me)
    .map((m) => m.text);

describe("ChatPane", () => {
  it("shows the opening exchange with its proposal card and stage hint", () => {
    const { messages } = renderPane();
    const [ask, reply] = messages();
    expect(ask!.className).toBe("msg user");
    expect(reply!.className).toBe("msg assistant");
    expect(within(reply!).getByText("AI").className).toBe("who");
    expect(within(reply!).getByText("weight 4").tagName).toBe("STRONG");
    expect(within(reply!).getByText("▸ 工程「分割木」を開きました")).toBeTruthy();
    expect([...reply!.querySelectorAll(".kv .k")].map((e) => e.textContent)).toEqual(["段", "最後", "引き"]);
    expect(within(reply!).getByRole("button", { name: "この割りで進める" }).className).toBe("pill go");
    expect(within(reply!).getByRole("button", { name: "もう少し間が欲しい" }).className).toBe("pill");
  });

  it("takes a proposal once: one record, every act disabled, the taken one ticked", async () => {
    const { app, messages } = renderPane();
    const card = messages()[1]!;
    const take = within(card).getByRole("button", { name: "この割りで進める" });
    await userEvent.click(take);
    await userEvent.click(take);
    await act(settle);
    expect(app.store.appendedTypes()).toEqual(["page_divided"]);
    const acts = within(card).getAllByRole("button");
    expect(acts.map((b) => [b.textContent, b.className, (b as HTMLButtonElement).disabled])).toEqual([
      ["✓ この割りで進める", "pill done", true],
      ["もう少し間が欲しい", "pill done", true],
    ]);
    expect(within(card).getByText("actor").tagName).toBe("CODE");
  });

  it("ticks the second act of a proposal when that one was taken", async () => {
    const { messages } = renderPane();
    await userEvent.click(within(messages()[1]!).getByRole("button", { name: "もう少し間が欲しい" }));
    await act(settle);
    expect(
      within(messages()[1]!)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["この割りで進める", "✓ もう少し間が欲しい"]);
    expect(within(messages().at(-1)!).getByRole("button", { name: "これで進める" })).toBeTruthy();
  });

  it("sends on Enter, keeps Shift+Enter and a composing Enter in the text, and empties the composer first", async () => {
    const { app, composer } = renderPane();
    await userEvent.type(composer(), "検査{Shift>}{Enter}{/Shift}して");
    expect(composer().value).toBe("検査\nして");
    fireEvent.keyDown(composer(), { key: "Enter", keyCode: 229 });
    expect(userLines(app)).toHaveLength(1);
    await userEvent.type(composer(), "{Enter}");
    await act(settle);
    expect(composer().value).toBe("");
    expect(userLines(app).at(-1)).toBe("検査\nして");
  });

  it("empties a blank composer and posts nothing", async () => {
    const { app, composer } = renderPane();
    await userEvent.type(composer(), "   ");
    await userEvent.click(screen.getByRole("button", { name: "送信" }));
    expect(composer().value).toBe("");
    expect(app.studio.state.getState().messages).toHaveLength(2);
  });

  it("tags the selected panel, sends a reason pill with its label and empties the composer", async () => {
    const { app, state, composer } = renderPane();
    expect(screen.getByText("紙面のコマを押すと、そのコマの話になります")).toBeTruthy();
    const p12 = state().nemu.pages[0]!.panels.find((p) => p.label === "p1-2")!;
    act(() => app.studio.selectPanel(p12.id));
    expect(document.querySelector(".ctx .tag")!.textContent).toMatch(/^p1-2・/);
    await userEvent.type(composer(), "下書き");
    await userEvent.click(screen.getByRole("button", { name: "読み順が逆行する" }));
    await act(settle);
    expect(composer().value).toBe("");
    expect(userLines(app).at(-1)).toBe("［p1-2］読み順が逆行する");
    expect(app.store.appendedTypes()).toEqual(["panel_rejected", "art_regenerated"]);
    await userEvent.click(screen.getByRole("button", { name: "外す" }));
    expect(state().panel).toBeNull();
  });

  it("shows the gauges and flags of the page on screen, following the spread", async () => {
    const { app, state, composer, messages } = renderPane();
    app.studio.setTwoPage(false);
    await userEvent.type(composer(), "検査して{Enter}");
    await act(settle);
    const reply = () => messages().at(-1)!;
    const panelsValue = () => reply().querySelector(".range .lab b")!.textContent;
    expect(reply().querySelectorAll(".range")).toHaveLength(7);
    expect(panelsValue()).toBe(String(state().report.pages[0]!.metrics.panels));
    expect(within(reply()).getByText(chatTexts.flagsHint.ja)).toBeTruthy();
    expect(within(reply()).getByText("0件")).toBeTruthy();
    act(() => app.studio.goToPage(1));
    expect(panelsValue()).toBe(String(state().report.pages[1]!.metrics.panels));
    expect(state().report.pages[0]!.metrics.panels).not.toBe(state().report.pages[1]!.metrics.panels);
  });

  it("jumps to the end when a message arrives, even when the reader had scrolled up", async () => {
    const { app, container } = renderPane();
    const list = container.querySelector<HTMLElement>(".messages")!;
    Object.defineProperty(list, "scrollHeight", { configurable: true, get: () => 5000 });
    list.scrollTop = 0;
    await act(() => app.studio.say("hello"));
    expect(list.scrollTop).toBe(5000);
  });

  it("shows outside text as text: the user's line and an error never become elements", async () => {
    const { app, messages } = renderPane();
    const hostile = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script>';
    await act(() => app.studio.say(hostile));
    const line = messages().find((m) => m.textContent === hostile)!;
    expect(line.querySelector("img, script")).toBeNull();
  });
});
