import { act, fireEvent } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { findLetter, type LetterRef } from "../../core/studio";
import { settle } from "../../core/studio/testing/harness";
import { renderWithStudio } from "../testing/renderWithStudio";
import { LetterEditor } from "./LetterEditor";

const p12: LetterRef = { pageNo: 1, label: "p1-2", kind: "balloon", index: 0 };
const p11: LetterRef = { pageNo: 1, label: "p1-1", kind: "balloon", index: 0 };
const sfx: LetterRef = { pageNo: 2, label: "p2-1", kind: "sfx", index: 0 };

function editor(select: LetterRef | null = p12) {
  const rendered = renderWithStudio((a) => <LetterEditor studio={a.studio} />);
  if (select) act(() => rendered.app.studio.selectLetter(select));
  return rendered;
}
const textarea = () => document.querySelector<HTMLTextAreaElement>(".field textarea")!;
const recorded = async (app: ReturnType<typeof editor>["app"]) => {
  await act(settle);
  return (await app.store.load(app.studio.state.getState().nemu.id)).map((e) => [e.type, e.payload]);
};

describe("the lettering editor", () => {
  it("sends nothing when the text is left unchanged", async () => {
    const { app } = editor();
    fireEvent.focusIn(textarea());
    fireEvent.focusOut(textarea());
    expect(await recorded(app)).toEqual([]);
  });

  it("records a new text on leaving the field", async () => {
    const { app } = editor();
    fireEvent.change(textarea(), { target: { value: "来た\nのか" } });
    fireEvent.focusOut(textarea());
    expect(await recorded(app)).toEqual([
      ["speech_written", { pageNo: 1, label: "p1-2", index: 0, text: "来た\nのか" }],
    ]);
    expect(findLetter(app.studio.state.getState().nemu, p12)?.text).toBe("来た\nのか");
  });

  it("records a press on the chip that is already current", async () => {
    const { app } = editor();
    const current = document.querySelector(".chips .pill.go")!;
    fireEvent.click(current);
    const [[type, payload]] = (await recorded(app)) as [[string, { from: string; to: string }]];
    expect(type).toBe("balloon_type_changed");
    expect(payload.from).toBe(payload.to);
  });

  it("gives a sound effect a text field only", () => {
    editor(sfx);
    expect(document.querySelector(".field textarea")).not.toBeNull();
    expect(document.querySelector(".chips")).toBeNull();
    expect(document.querySelector("h4:last-of-type")?.textContent).toBe("p2-1 の擬音（1つ目）");
  });

  it("keeps editing a letter of page 1 while page 2 is shown", () => {
    const { app } = editor();
    act(() => app.studio.goToPage(1));
    expect(document.querySelector("h4")?.textContent).toBe("写植 — P.2 に 3件");
    expect(textarea().value).toBe(findLetter(app.studio.state.getState().nemu, p12)!.text);
  });

  it("records typed text for the letter it was typed for when another letter is picked first", async () => {
    const { app } = editor();
    fireEvent.change(textarea(), { target: { value: "打つぞ" } });
    // A pick on the page comes before the field's blur.
    act(() => app.studio.selectLetter(p11));
    fireEvent.focusOut(textarea());
    expect(await recorded(app)).toEqual([["speech_written", { pageNo: 1, label: "p1-2", index: 0, text: "打つぞ" }]]);
    const nemu = app.studio.state.getState().nemu;
    expect(findLetter(nemu, p12)?.text).toBe("打つぞ");
    expect(textarea().value).toBe(findLetter(nemu, p11)!.text);
  });

  it("records a text left by a press on a list row once", async () => {
    const { app } = editor();
    fireEvent.change(textarea(), { target: { value: "一度だけ" } });
    fireEvent.focusOut(textarea());
    fireEvent.click(document.querySelectorAll("button.flagrow")[0]!);
    expect((await recorded(app)).map(([type]) => type)).toEqual(["speech_written"]);
  });
});
