import { describe, expect, it } from "vitest";
import { aiActor, DuplicateEventError, userActor, type EventRecord } from "./events";
import { InMemoryEventStore } from "./memoryEventStore";

const WORK_A = "0199f4c0-da1d-7000-8000-00000000000a";
const WORK_B = "0199f4c0-da1d-7000-8000-00000000000b";
let serial = 0;
const record = (workId: string, at: string): EventRecord => ({
  id: `0199f4c0-da1d-7000-9000-${(++serial).toString(16).padStart(12, "0")}`,
  workId,
  context: "art",
  type: "art_generated",
  schemaVersion: 1,
  at,
  actor: serial % 2 ? userActor : aiActor("codex"),
  payload: {},
});

const T0 = "2026-01-01T00:00:00.000Z";
const T1 = "2026-01-01T00:00:01.000Z";
const T2 = "2026-01-01T00:00:02.000Z";

describe("InMemoryEventStore.listWorkIds", () => {
  it.each([
    [
      "a work first appended later with an earlier at comes first",
      [
        [WORK_A, T2],
        [WORK_B, T1],
      ],
      [WORK_B, WORK_A],
    ],
    [
      "only each work's first appended record counts",
      [
        [WORK_A, T2],
        [WORK_B, T1],
        [WORK_A, T0],
      ],
      [WORK_B, WORK_A],
    ],
    [
      "ties keep the order in which works first appeared",
      [
        [WORK_B, T1],
        [WORK_A, T1],
      ],
      [WORK_B, WORK_A],
    ],
    ["no records, no works", [], []],
  ] as [string, [string, string][], string[]][])("%s", async (_name, appends, expected) => {
    const store = new InMemoryEventStore();
    for (const [work, at] of appends) await store.append([record(work, at)]);
    expect(await store.listWorkIds()).toEqual(expected);
  });
});

describe("InMemoryEventStore.append", () => {
  it("takes effect when called, so un-awaited appends keep their order", async () => {
    const store = new InMemoryEventStore();
    const r = record(WORK_A, T0);
    const first = store.append([r]);
    const second = store.append([r]);
    await expect(first).resolves.toBeUndefined();
    await expect(second).rejects.toBeInstanceOf(DuplicateEventError);
    expect(await store.load(WORK_A)).toHaveLength(1);
  });

  it("keeps its own copy of the record, not the caller's object", async () => {
    const store = new InMemoryEventStore();
    const r = { ...record(WORK_A, T0), actor: { kind: "user" as const } };
    await store.append([r]);
    (r as { context: string }).context = "changed";
    (r.actor as { kind: string }).kind = "robot";
    const [stored] = await store.load(WORK_A);
    expect(stored).toMatchObject({ context: "art", actor: { kind: "user" } });
    expect(() => {
      (stored!.payload as { x?: number }).x = 1;
    }).toThrow(TypeError);
  });
});
