import { describe, expect, it } from "vitest";
import { aiActor, userActor, type Actor, type EventRecord } from "./events";
import { foldProvenance } from "./provenance";

let serial = 0;
const ev = (actor: Actor, context: string, at: string): EventRecord => ({
  id: `0199f4c0-da1d-7000-8000-${(++serial).toString(16).padStart(12, "0")}`,
  workId: "0199f4c0-da1d-7000-8000-00000000000a",
  context,
  type: "x",
  schemaVersion: 1,
  at,
  actor,
  payload: {},
});
const codex = aiActor("codex");
const T = (s: number) => `2026-01-01T00:00:0${s}.000Z`;

describe("foldProvenance", () => {
  it("gives empty totals for no events", () => {
    expect(foldProvenance([])).toEqual({
      overall: { user: 0, ai: 0, total: 0, userRatio: 0 },
      byContext: {},
      models: [],
      actors: [],
    });
  });

  it.each([
    ["only AI events", [codex, codex], 0],
    ["a single user event", [userActor], 1],
    ["one user and three codex events", [userActor, codex, codex, codex], 0.25],
  ] as [string, Actor[], number][])("user share: %s", (_name, actors, ratio) => {
    expect(foldProvenance(actors.map((a) => ev(a, "art", T(1)))).overall.userRatio).toBe(ratio);
  });

  it("shares per context in ascending order, whatever the event order", () => {
    const p = foldProvenance([
      ev(codex, "lettering", T(1)),
      ev(userActor, "art", T(2)),
      ev(codex, "check", T(3)),
      ev(codex, "art", T(4)),
    ]);
    expect(Object.keys(p.byContext)).toEqual(["art", "check", "lettering"]);
    expect(p.byContext["art"]).toEqual({ user: 1, ai: 1, total: 2, userRatio: 0.5 });
  });

  it("lists models once, ascending, and summarises each actor", () => {
    const p = foldProvenance([
      ev(aiActor("zeta"), "art", T(5)),
      ev(codex, "lettering", T(3)),
      ev(codex, "art", T(1)),
      ev(codex, "lettering", T(7)),
      ev(userActor, "check", T(2)),
    ]);
    expect(p.models).toEqual(["codex", "zeta"]);
    expect(p.actors[0]).toEqual({
      key: "ai:codex",
      actor: { kind: "ai", model: "codex" },
      count: 3,
      firstAt: T(1),
      lastAt: T(7),
      byContext: { lettering: 2, art: 1 },
    });
    expect(Object.keys(p.actors[0]!.byContext)).toEqual(["lettering", "art"]);
  });

  it("orders actors by count, then by key", () => {
    const p = foldProvenance([
      ev(userActor, "art", T(1)),
      ev(aiActor("zeta"), "art", T(1)),
      ev(codex, "art", T(1)),
      ev(userActor, "art", T(2)),
    ]);
    expect(p.actors.map((a) => [a.key, a.count])).toEqual([
      ["user", 2],
      ["ai:codex", 1],
      ["ai:zeta", 1],
    ]);
    const tie = foldProvenance([ev(userActor, "art", T(1)), ev(codex, "art", T(1))]);
    expect(tie.actors.map((a) => a.key)).toEqual(["ai:codex", "user"]);
    expect(tie.actors[1]!.actor).toEqual(userActor);
  });
});
