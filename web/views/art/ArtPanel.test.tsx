import { act, fireEvent, screen } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { laidOutSamples } from "../../core/samples";
import { shellRuntime } from "../../core/studio";
import { appTexts } from "../../core/texts";
import { settle } from "../../core/studio/testing/harness";
import { renderWithStudio } from "../testing/renderWithStudio";
import { ArtPanel } from "./ArtPanel";

const [first, second] = laidOutSamples;
const sha = "cd".repeat(32);
const ok = { ok: true as const, sha256: sha, bytes: 10, model: "codex" };
const cardOf = (label: string) =>
  [...document.querySelectorAll(".art-card")].find((c) => c.querySelector(".kv .k")?.textContent === label)!;
const askButtons = () => [...document.querySelectorAll<HTMLButtonElement>(".art-card .pill.go")];

describe("the art cards", () => {
  it("in the browser runtime show the gold card and disabled ask buttons, while prompts still open", async () => {
    const { app } = renderWithStudio((a) => <ArtPanel studio={a.studio} rough />);
    app.images.availableAnswer = async () => false;
    await act(() => app.studio.init());
    expect(document.querySelector(".card.art-unavailable")?.textContent).toContain("この窓では絵を作れません");
    expect(askButtons().every((b) => b.disabled)).toBe(true);
    fireEvent.click(cardOf("p1-2").querySelector(".pill:not(.go)")!);
    expect(cardOf("p1-2").querySelector("pre.prompt")?.textContent).toMatch(/印: <この走行の印>$/);
  });

  it.each([
    ["browser", "artCannotRunHere"],
    [shellRuntime, "artNeedsCodex"],
  ] as const)("without art in the %s runtime say why in both languages", async (runtime, key) => {
    const { app } = renderWithStudio((a) => <ArtPanel studio={a.studio} rough />, { studio: { runtime } });
    app.images.availableAnswer = async () => false;
    await act(() => app.studio.init());
    for (const lang of ["ja", "en"] as const) {
      act(() => app.studio.setLang(lang));
      const card = document.querySelector(".card.art-unavailable");
      expect(card?.textContent).toBe(appTexts[key][lang].replace(/\*\*|`/g, ""));
      expect(card?.querySelector("code")?.textContent).toBe(
        key === "artNeedsCodex" ? "codex" : "scripts/run-studio.sh",
      );
    }
    expect(askButtons().every((b) => b.disabled)).toBe(true);
  });

  it("show the running job with its own kind and disable every ask button", async () => {
    const { app } = renderWithStudio((a) => <ArtPanel studio={a.studio} rough={false} />);
    act(() => void app.studio.requestArt("p1-2", true));
    expect(document.querySelector(".card.art-running")?.textContent).toBe(
      "生成中… p1-2（ラフ）。1枚2〜3分かかります。残り 1件。",
    );
    expect(askButtons().every((b) => b.disabled)).toBe(true);
  });

  it("show an image of exactly the stage's kind", async () => {
    const { app, rerender } = renderWithStudio((a) => <ArtPanel studio={a.studio} rough={false} />);
    await act(async () => {
      const asking = app.studio.requestArt("p1-2", false);
      app.images.generations[0]!.resolve(ok);
      await settle();
      app.images.reads[0]!.answer.resolve("data:image/png;base64,AAAA");
      await asking;
    });
    expect(cardOf("p1-2").querySelector("img.artshot")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(cardOf("p1-2").querySelector(".pill.go")?.textContent).toBe("描き直す");
    rerender(<ArtPanel studio={app.studio} rough />);
    expect(cardOf("p1-2").querySelector("img.artshot")).toBeNull();
    expect(cardOf("p1-2").querySelector(".pill.go")?.textContent).toBe("絵を頼む");
  });

  it("show a failed run on its own work's panel only", async () => {
    const { app } = renderWithStudio((a) => <ArtPanel studio={a.studio} rough />);
    await act(async () => {
      const asking = app.studio.requestArt("p1-2", true);
      app.images.generations[0]!.resolve({ ok: false, kind: "refused", said: "", limitPercent: null });
      await asking;
    });
    expect(cardOf("p1-2").querySelector(".hint")?.textContent).toBe(
      "▸ 取れませんでした（refused）。構図を変えると通ることがあります。",
    );
    await act(() => app.studio.selectWork(second!.id));
    expect(app.studio.state.getState().nemu.id).not.toBe(first!.id);
    expect(cardOf("p1-2").querySelector(".hint")).toBeNull();
  });

  it("open one prompt at a time and close it again", () => {
    renderWithStudio((a) => <ArtPanel studio={a.studio} rough />);
    const toggle = (label: string) => fireEvent.click(cardOf(label).querySelector(".pill:not(.go)")!);
    toggle("p1-2");
    toggle("p1-3");
    expect(document.querySelectorAll("pre.prompt")).toHaveLength(1);
    expect(cardOf("p1-3").querySelector(".pill:not(.go)")?.textContent).toBe("渡す文を閉じる");
    toggle("p1-3");
    expect(document.querySelectorAll("pre.prompt")).toHaveLength(0);
    expect(screen.getByRole("heading").textContent).toBe("ラフ — P.1 に 6コマ");
  });
});
