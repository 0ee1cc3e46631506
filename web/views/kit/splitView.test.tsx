import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState, type ComponentType } from "react";
import { describe, expect, it, vi } from "vitest";
import { splitView } from "./splitView";

/** A view that keeps a count, to tell a kept instance from a remounted one. */
function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return (
    <button type="button" onClick={() => setCount((c) => c + 1)}>
      {label} {count}
    </button>
  );
}

/** A module load the test settles by hand. */
function deferredLoad() {
  const settle: { resolve?: (view: ComponentType<{ label: string }>) => void; reject?: (e: Error) => void } = {};
  const load = vi.fn(
    () =>
      new Promise<ComponentType<{ label: string }>>((resolve, reject) => {
        settle.resolve = resolve;
        settle.reject = reject;
      }),
  );
  return { load, settle };
}

describe("splitView", () => {
  it("draws nothing until the module arrives, then the view, fetching it once", async () => {
    const { load, settle } = deferredLoad();
    const View = splitView(load);
    const first = render(<View label="a" />);
    render(<View label="b" />);
    expect(first.container.textContent).toBe("");
    await act(async () => settle.resolve!(Counter));
    expect(screen.getByRole("button", { name: "a 0" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "b 0" })).toBeTruthy();
    await View.preload();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("draws a preloaded view in the first render, without suspending", async () => {
    const View = splitView(() => Promise.resolve(Counter));
    await View.preload();
    render(<View label="ready" />);
    expect(screen.getByRole("button", { name: "ready 0" })).toBeTruthy();
  });

  it("keeps an instance that mounted before the module arrived, with its state, through later renders", async () => {
    const { load, settle } = deferredLoad();
    const View = splitView(load);
    const view = render(<View label="kept" />);
    await act(async () => settle.resolve!(Counter));
    fireEvent.click(screen.getByRole("button", { name: "kept 0" }));
    view.rerender(<View label="kept" />);
    expect(screen.getByRole("button", { name: "kept 1" })).toBeTruthy();
  });

  it("asks for the module again after a failed fetch", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(Counter);
    const View = splitView<{ label: string }>(load);
    await expect(View.preload()).rejects.toThrow("offline");
    await View.preload();
    render(<View label="again" />);
    expect(screen.getByRole("button", { name: "again 0" })).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
