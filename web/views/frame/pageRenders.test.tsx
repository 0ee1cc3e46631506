// Typing in the frame must not redraw the pages: only the composer's own
// state changes, and every view reads the studio through selectors.
import { act, screen } from "@testing-library/preact";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fixedElementSize } from "../testing/pageFixtures";
import { renderShell } from "../testing/renderShell";

const renders = vi.hoisted(() => ({ pages: 0 }));

vi.mock("../page/PageView", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../page/PageView")>();
  return {
    ...actual,
    PageView: (props: Parameters<typeof actual.PageView>[0]) => {
      renders.pages += 1;
      return <actual.PageView {...props} />;
    },
  };
});

let restore: () => void;
beforeEach(() => {
  restore = fixedElementSize(800, 600);
  renders.pages = 0;
});
afterEach(() => restore());

describe("page renders", () => {
  it("stay the same while a character is typed into the chat with a two-page spread shown", async () => {
    const { app } = renderShell();
    act(() => app.studio.goToPage(1));
    expect(document.querySelectorAll(".spread > .page:not(.blank)")).toHaveLength(2);
    const field = screen.getAllByRole("textbox")[0] as HTMLTextAreaElement;
    const before = renders.pages;
    await userEvent.type(field, "k");
    expect(field.value).toBe("k");
    expect(renders.pages).toBe(before);

    // The counter does see a change that does touch the pages.
    act(() => app.studio.goToPage(3));
    expect(renders.pages).toBeGreaterThan(before);
  });
});
