import { describe, expect, it } from "vitest";
import { effectRenderKinds, effects, isWideCamera, panelById, type Camera, type Nemu, type Panel } from "./nemu";
import { noStoredMetrics } from "./check/testing/fixtures";

const panel = (id: string, label: string): Panel => ({
  id,
  label,
  camera: { shot: "medium", angle: "eye-level" },
  weight: null,
  poly: [],
});

const work: Nemu = {
  id: "w",
  meta: { title: "t", pageSize: "B5", writingMode: "vertical", direction: "rtl", bleedMm: 3, style: "" },
  characters: [],
  pages: [
    { page: 1, note: "", metrics: noStoredMetrics, panels: [panel("a", "p1-1"), panel("b", "p1-2")] },
    { page: 2, note: "", metrics: noStoredMetrics, panels: [panel("b", "p2-1"), panel("c", "p2-2")] },
  ],
};

describe("panelById", () => {
  it("finds the first panel in page and panel order, or null", () => {
    expect(panelById(work, "c")?.label).toBe("p2-2");
    expect(panelById(work, "b")?.label).toBe("p1-2");
    expect(panelById(work, "zzz")).toBeNull();
  });
});

describe("isWideCamera", () => {
  it.each([
    [{ shot: "bust", angle: "high-angle" }, true],
    [{ shot: "full-body", angle: "eye-level" }, false],
    [{ shot: "extreme-long", angle: "eye-level" }, true],
    [{ shot: "whole-view", angle: "low-angle" }, true],
    [{ shot: "distant-view", angle: "looking-up" }, true],
    [{ shot: "long", angle: "eye-level" }, true],
    [{ shot: "face-close-up", angle: "looking-up" }, false],
  ] as [Camera, boolean][])("%o → %s", (camera, wide) => {
    expect(isWideCamera(camera)).toBe(wide);
  });
});

describe("effectRenderKinds", () => {
  it("has a kind for every effect and fades only the flashback", () => {
    expect(Object.keys(effectRenderKinds)).toEqual([...effects]);
    expect(effects.filter((e) => effectRenderKinds[e] === "fade")).toEqual(["flashback"]);
    expect(Object.isFrozen(effectRenderKinds)).toBe(true);
  });
});
