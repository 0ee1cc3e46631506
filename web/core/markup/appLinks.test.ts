import { describe, expect, it } from "vitest";
import { handoffLinks, handoffTarget } from "../guide";
import { appLinkSlug, isAppLink } from "./appLinks";

describe("appLinkSlug", () => {
  const id = "0199f4c0-da1d-7000-8000-00000000000a";
  it.each<[string, { scheme: string; path?: string }, string, string | null]>([
    ["a hand-over link", handoffLinks, handoffTarget(id), `m-${id}`],
    ["a slug with an upper-case letter", handoffLinks, "quil:handoff/m-ABC", null],
    ["an empty rest", handoffLinks, "quil:handoff/", null],
    ["a rest starting with a digit", handoffLinks, "quil:handoff/1abc", null],
    ["a rest with a slash", handoffLinks, "quil:handoff/m-1/x", null],
    ["another path", handoffLinks, "quil:feature/m-1", null],
    ["the default path", { scheme: "quil" }, "quil:feature/stage-check", "stage-check"],
    ["another scheme", handoffLinks, "https:handoff/m-1", null],
    ["the bare action target", handoffLinks, "quil:handoff", null],
  ])("%s", (_name, place, target, slug) => {
    expect(appLinkSlug(place, target)).toBe(slug);
  });

  it("tells the program's own links from others by the scheme and a colon", () => {
    expect(isAppLink(handoffLinks, "quil:handoff/m-1")).toBe(true);
    expect(isAppLink(handoffLinks, "quil:anything")).toBe(true);
    expect(isAppLink(handoffLinks, "quill:x")).toBe(false);
    expect(isAppLink(handoffLinks, "https://example.com")).toBe(false);
  });
});
