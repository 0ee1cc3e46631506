// One contract for both event stores the page can run on: the command-backed
// store over the shell's bridge script, and the in-memory store of a browser tab.
import { describe, expect, it } from "vitest";
import { DuplicateEventError, InvalidEventError, makeEvent, userActor, type EventRecord } from "./events";
import { InMemoryEventStore } from "./memoryEventStore";
import { commandEventStore, type EventStorePort } from "./ports";
import { fakeEventBackend, fakeWindow, runShellBridge, shellBridge } from "./testing/fakeShell";

const WORK_A = "0199f4c0-da1d-7000-8000-00000000000a";
const WORK_B = "0199f4c0-da1d-7000-8000-00000000000b";

let serial = 0;
function record(at: string, fields: Partial<EventRecord> = {}): EventRecord {
  serial++;
  const factory = {
    newId: () => `0199f4c0-da1d-7000-8000-${serial.toString(16).padStart(12, "0")}`,
    now: () => at,
  };
  return {
    ...makeEvent(factory, {
      workId: WORK_A,
      context: "lettering",
      type: "letter_placed",
      actor: userActor,
      payload: { n: serial },
    }),
    ...fields,
  };
}

type Subject = { store: EventStorePort; commandsSent: () => number };

const subjects: [string, () => Subject][] = [
  [
    "the command-backed store over the shell bridge",
    () => {
      const backend = fakeEventBackend();
      const bridge = shellBridge(runShellBridge(fakeWindow(backend.postMessage)));
      return {
        store: commandEventStore((command, args) => bridge.invoke(command, args)),
        commandsSent: () => backend.posted.length,
      };
    },
  ],
  ["the in-memory store", () => ({ store: new InMemoryEventStore(), commandsSent: () => 0 })],
];

describe.each(subjects)("%s", (_name, make) => {
  it("refuses an invalid batch whole before sending or storing anything", async () => {
    const { store, commandsSent } = make();
    const bad = record("2026-01-01T00:00:00.000Z", { context: "Bad" });
    const good = record("2026-01-01T00:00:00.000Z");
    const failure = store.append([good, bad]);
    await expect(failure).rejects.toBeInstanceOf(InvalidEventError);
    await expect(failure).rejects.toHaveProperty("problems", ['[1] context が kebab-case でない: "Bad"']);
    expect(commandsSent()).toBe(0);
    expect(await store.load(WORK_A)).toEqual([]);
  });

  it("accepts an empty batch without sending anything", async () => {
    const { store, commandsSent } = make();
    await expect(store.append([])).resolves.toBeUndefined();
    expect(commandsSent()).toBe(0);
    expect(await store.load(WORK_A)).toEqual([]);
  });

  it("refuses an id twice in one batch as invalid, not as a duplicate", async () => {
    const { store } = make();
    const r = record("2026-01-01T00:00:00.000Z");
    await expect(store.append([r, r])).rejects.toThrow(`[1] 同じバッチに id が2回ある: ${r.id}`);
    expect(await store.load(WORK_A)).toEqual([]);
  });

  it("refuses known ids with a duplicate error and stores nothing of that batch", async () => {
    const { store } = make();
    const known = record("2026-01-01T00:00:00.000Z");
    await store.append([known]);
    const again = store.append([known]);
    await expect(again).rejects.toBeInstanceOf(DuplicateEventError);
    await expect(again).rejects.toThrow(`既にある id のイベントを追記しようとした: ${known.id}`);

    const fresh = record("2026-01-01T00:00:01.000Z");
    const mixed = store.append([fresh, known]);
    await expect(mixed).rejects.toHaveProperty("ids", [known.id]);
    expect((await store.load(WORK_A)).map((e) => e.id)).toEqual([known.id]);
  });

  it("loads by at, ties in append order across batches, filtered by work and context", async () => {
    const { store } = make();
    const t2a = record("2026-01-01T00:00:02.000Z");
    const t1 = record("2026-01-01T00:00:01.000Z", { context: "check", type: "issue_accepted" });
    const other = record("2026-01-01T00:00:00.000Z", { workId: WORK_B });
    const t2b = record("2026-01-01T00:00:02.000Z", { context: "check", type: "issue_accepted" });
    const t0 = record("2026-01-01T00:00:00.000Z");
    await store.append([t2a, t1, other]);
    await store.append([t2b]);
    await store.append([t0]);
    expect((await store.load(WORK_A)).map((e) => e.id)).toEqual([t0.id, t1.id, t2a.id, t2b.id]);
    expect((await store.loadContext(WORK_A, "check")).map((e) => e.id)).toEqual([t1.id, t2b.id]);
    expect(await store.load("0199f4c0-da1d-7000-8000-0000000000ff")).toEqual([]);
    expect(await store.listWorkIds()).toEqual([WORK_B, WORK_A]);
  });

  it("keeps what was stored when the caller changes its payload later", async () => {
    const { store } = make();
    const payload = { page: 1, list: [1, 2] };
    const r = record("2026-01-01T00:00:00.000Z", { payload });
    await store.append([r]);
    payload.page = 99;
    payload.list.push(3);
    const [loaded] = await store.load(WORK_A);
    expect(loaded).toEqual({ ...r, payload: { page: 1, list: [1, 2] } });
  });
});
