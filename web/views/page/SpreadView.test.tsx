import { render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { laidOutSamples } from "../../core/samples";
import { fixedElementSize } from "../testing/pageFixtures";
import { SpreadView, type SpreadViewProps } from "./SpreadView";

const work = laidOutSamples[0]!;
let restore: () => void;
beforeEach(() => {
  restore = fixedElementSize(800, 0);
});
afterEach(() => restore());

function slots(props: Partial<SpreadViewProps>) {
  const { container } = render(
    <SpreadView
      pages={work.pages}
      characters={work.characters}
      spread={0}
      twoPage
      direction="rtl"
      pageSize="B5"
      writingMode="vertical"
      view="frames"
      maxHeight={360}
      {...props}
    />,
  );
  return [...container.querySelectorAll<HTMLElement>(".spread > .page")].map((page) =>
    page.classList.contains("blank") ? "blank" : `P${page.dataset.page}`,
  );
}

describe("SpreadView", () => {
  it.each([
    ["the first spread of a right-bound work", {}, ["blank", "P1"]],
    ["the first spread of a left-bound work", { direction: "ltr" as const }, ["P1", "blank"]],
    ["a right-bound spread of two", { spread: 1 }, ["P3", "P2"]],
    ["single pages", { twoPage: false, spread: 2 }, ["P3"]],
    ["single pages past the end", { twoPage: false, spread: 9 }, ["P4"]],
    ["a work without pages", { pages: [] }, ["blank", "blank"]],
    ["single pages of a work without pages", { pages: [], twoPage: false }, ["blank"]],
  ])("draws %s", (_name, props, expected) => {
    expect(slots(props)).toEqual(expected);
  });

  it("draws nothing until its width is measured", () => {
    restore();
    restore = fixedElementSize(0, 0);
    expect(slots({})).toEqual([]);
  });
});
