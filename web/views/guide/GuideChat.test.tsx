import { act, fireEvent, screen, waitFor, within } from "@testing-library/preact";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { settle } from "../../core/studio/testing/harness";
import { useStore } from "../kit";
import { renderWithStudio, type TestApp } from "../testing/renderWithStudio";
import { GuideChat } from "./GuideChat";
import { GuideLaunchButton } from "./GuideLaunchButton";
import { GuideProvider } from "./GuideProvider";

/** The frame's wiring: launcher, window with the studio's stage, hand-over into `say`. */
function Frame({ app }: { app: TestApp }) {
  const stage = useStore(app.studio.state, (s) => s.stage);
  return (
    <GuideProvider>
      <GuideLaunchButton guideChat={app.guideChat} />
      <GuideChat guideChat={app.guideChat} stage={stage} onHandoff={(q) => void app.studio.say(q)} />
    </GuideProvider>
  );
}

function renderGuide() {
  const view = renderWithStudio((a) => <Frame app={a} />);
  const guide = () => view.app.guideChat.state.getState();
  const input = () => screen.getByRole("textbox", { name: "案内役に聞く" }) as HTMLTextAreaElement;
  const open = async () => userEvent.click(screen.getByRole("button", { name: "案内役のチャット" }));
  return { ...view, guide, input, open };
}

const starters = () => [...document.querySelectorAll(".qz-chip")].map((b) => b.textContent);

describe("GuideLaunchButton", () => {
  it("names the guide and toggles the window", async () => {
    const { guide, open } = renderGuide();
    const launcher = screen.getByRole("button", { name: "案内役のチャット" });
    expect(launcher.title).toBe("案内役（ニルテ）に使い方を聞く");
    expect(launcher.getAttribute("aria-expanded")).toBe("false");
    await open();
    expect(guide().open).toBe(true);
    expect(launcher.className).toBe("qz-guide-launch open");
    expect(screen.getByRole("complementary", { name: "案内役のチャット" })).toBeTruthy();
  });
});

describe("GuideChat", () => {
  it("answers a starter, and the starters follow the stage tab while the chat is empty", async () => {
    const { app, guide, open } = renderGuide();
    await open();
    expect(starters()).toEqual(["どこで何ができますか", "記録はどこに貯まりますか"]);
    act(() => app.studio.selectStage("check"));
    expect(starters()).toEqual([
      "この数値は何を測っていますか",
      "通れば良いページですか",
      "どこで何ができますか",
      "記録はどこに貯まりますか",
    ]);
    await userEvent.click(screen.getByRole("button", { name: "どこで何ができますか" }));
    expect(guide().messages.map((m) => m.role)).toEqual(["user", "assistant"]);
    expect(starters()).toEqual([]);
    // The answer's Markdown renderer loads on demand.
    await waitFor(() =>
      expect(document.querySelector(".qz-msg.qz-assistant strong")?.textContent).toBe("左のチャット"),
    );
  });

  it("sends nothing while the input is blank, and sends a question trimmed, emptying the input", async () => {
    const { guide, input, open } = renderGuide();
    await open();
    const send = screen.getByRole("button", { name: "送信" });
    await userEvent.type(input(), "   {Enter}");
    expect(send).toHaveProperty("disabled", true);
    expect(guide().messages).toEqual([]);
    await userEvent.clear(input());
    await userEvent.type(input(), "  記録は？{Shift>}{Enter}{/Shift}");
    expect(input().value).toBe("  記録は？\n");
    fireEvent.keyDown(input(), { key: "Enter", keyCode: 229 });
    expect(guide().messages).toEqual([]);
    await userEvent.type(input(), "{Enter}");
    expect(input().value).toBe("");
    expect(guide().messages[0]).toMatchObject({ role: "user", text: "記録は？" });
  });

  it("keeps the typed input across closing and reopening", async () => {
    const { input, open } = renderGuide();
    await open();
    await userEvent.type(input(), "途中まで");
    await userEvent.click(screen.getByRole("button", { name: "閉じる" }));
    expect(screen.queryByRole("complementary")).toBeNull();
    await open();
    expect(input().value).toBe("途中まで");
  });

  it("hands a question over: closes itself, opens a hidden chat pane and says it there", async () => {
    const { app, guide, input, open } = renderGuide();
    act(() => app.studio.toggleChat());
    await open();
    await userEvent.type(input(), "このコマは弱い？{Enter}");
    // The button is drawn by the answer's Markdown renderer, which loads on demand.
    const handOver = await screen.findByRole("button", { name: "左のチャットへ引き渡す →" });
    await userEvent.click(handOver);
    await act(settle);
    expect(guide().open).toBe(false);
    const s = app.studio.state.getState();
    expect(s.chat).toBe(true);
    expect(s.messages.filter((m) => m.me).at(-1)!.text).toBe("このコマは弱い？");
  });

  it("closes the menu on the first Escape and the window on the second; an input method's Escape closes nothing", async () => {
    const { guide, input, open } = renderGuide();
    await open();
    fireEvent.keyDown(input(), { key: "Escape", isComposing: true });
    expect(guide().open).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: /切り替え/ }));
    expect(screen.getByRole("menu")).toBeTruthy();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(guide().open).toBe(true);
    await userEvent.keyboard("{Escape}");
    expect(guide().open).toBe(false);
  });

  it("picks another guide from the menu, which starts a new conversation", async () => {
    const { guide, open } = renderGuide();
    await open();
    await userEvent.click(screen.getByRole("button", { name: "どこで何ができますか" }));
    await userEvent.click(screen.getByRole("button", { name: /切り替え/ }));
    const menu = screen.getByRole("menu");
    const items = within(menu).getAllByRole("menuitemradio");
    expect(items.map((i) => i.getAttribute("aria-checked"))).toEqual(["true", "false", "false"]);
    expect(document.activeElement).toBe(items[0]);
    expect(
      within(items[1]!).getByText(
        "「コマ数 6、大小の比 4.4、被覆 95%。範囲はそれぞれ 5〜8、下限 1.1、82〜99% です。」",
      ),
    ).toBeTruthy();
    await userEvent.click(items[1]!);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(guide()).toMatchObject({ guide: "moseri", messages: [] });
    expect(starters()).toHaveLength(2);
  });

  it.each([
    ["near the right edge of a 1000 px window", 900, 600],
    ["at the far left", 0, 8],
  ])("opens the menu %s at left %i", async (_name, edge, left) => {
    const { open } = renderGuide();
    await open();
    vi.stubGlobal("innerWidth", 1000);
    const switcher = screen.getByRole("button", { name: /切り替え/ });
    switcher.getBoundingClientRect = () => ({ left: edge, bottom: 100 }) as DOMRect;
    await userEvent.click(switcher);
    expect(screen.getByRole("menu").style.left).toBe(`${left}px`);
    expect(screen.getByRole("menu").style.top).toBe("106px");
    vi.unstubAllGlobals();
  });

  it("resets the conversation and keeps the guide", async () => {
    const { guide, open } = renderGuide();
    await open();
    await userEvent.click(screen.getByRole("button", { name: "どこで何ができますか" }));
    await userEvent.click(screen.getByRole("button", { name: "新しく話す" }));
    expect(guide()).toMatchObject({ guide: "nirute", messages: [] });
  });
});
