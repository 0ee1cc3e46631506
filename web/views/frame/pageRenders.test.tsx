// Typing in the frame must not redraw the pages: only the composer's own
// state changes, and every view reads the studio through selectors.
import { act, screen } from "@testing-library/react";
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

// Until the stage pane is in place, a stage slot that draws the current spread
// from its own slice of the state, as the stage pane does.
vi.mock("./placeholders/StagePane", async () => {
  const { SpreadView } = await import("../page/SpreadView");
  const { shallowEqual, useStore } = await import("../kit");
  const { stageViews } = await import("../../core/studio");
  return {
    StagePane: ({ studio }: { studio: import("../../core/studio").Studio }) => {
      const s = useStore(
        studio.state,
        (s) => ({ nemu: s.nemu, spread: s.spread, twoPage: s.twoPage, stage: s.stage }),
        shallowEqual,
      );
      return (
        <section className="pane">
          <SpreadView
            pages={s.nemu.pages}
            characters={s.nemu.characters}
            spread={s.spread}
            twoPage={s.twoPage}
            direction={s.nemu.meta.direction}
            pageSize={s.nemu.meta.pageSize}
            writingMode={s.nemu.meta.writingMode}
            view={stageViews[s.stage]}
            maxHeight={360}
          />
        </section>
      );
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
