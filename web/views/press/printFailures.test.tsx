import { act, screen } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { printFailedEvent } from "../../core/press";
import { ErrorLine } from "../frame/ErrorLine";
import { renderWithStudio } from "../testing/renderWithStudio";
import { showPrintFailures } from "./printFailures";

const failed = (detail: unknown) => document.dispatchEvent(new CustomEvent(printFailedEvent, { detail }));

describe("a print the shell reports as failed", () => {
  it("shows the shell's reason in the error line, in the page's language, as plain text", () => {
    const { app } = renderWithStudio((a) => <ErrorLine studio={a.studio} />);
    const stop = showPrintFailures(document, app.studio);
    try {
      act(() => void failed("Invalid page range"));
      expect(screen.getByRole("alert").textContent).toContain("印刷できませんでした: Invalid page range");
      act(() => app.studio.setLang("en"));
      const hostile = `Error opening file “/tmp/<img src=x onerror="window.hit=1">.pdf”: No such file or directory`;
      act(() => void failed(hostile));
      const line = screen.getByRole("alert");
      expect(line.textContent).toContain(`Could not print: ${hostile}`);
      expect(line.querySelector("img")).toBeNull();
      // Only a reason given as text counts.
      act(() => void failed({ toString: () => "not text" }));
      expect(line.textContent).toContain(`Could not print: ${hostile}`);
    } finally {
      stop();
    }
    act(() => app.studio.dismissError());
    act(() => void failed("after stopping"));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
