import { act, screen } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { renderWithStudio } from "../testing/renderWithStudio";
import { guideTexts } from "./texts/guide";
import { kitTexts } from "./locale";
import { ThinkingDots } from "./ThinkingDots";

const useGuideTexts = kitTexts("guide", guideTexts);

function Waiting() {
  return <ThinkingDots label={useGuideTexts()("launch")} />;
}

describe("ThinkingDots", () => {
  it("is a status with hidden dots and a label that follows the studio's language", () => {
    const { app, container } = renderWithStudio(() => <Waiting />);
    expect(screen.getByRole("status").textContent).toBe("案内役のチャット");
    expect(container.querySelectorAll(".qz-thinking-dots[aria-hidden='true'] > span")).toHaveLength(3);
    act(() => app.studio.setLang("en"));
    expect(screen.getByRole("status").textContent).toBe("Guide chat");
  });
});
