import { afterEach, describe, expect, it, vi } from "vitest";
import { DuplicateEventError, InvalidEventError } from "./events";
import {
  AiCliError,
  appVersion,
  bridgeStorePath,
  callCommand,
  commandEventStore,
  commandImageGenerator,
  inShell,
  isAiCliErrorLike,
  toAiCliError,
  toAppendError,
  toArtFailure,
  unavailableImageGenerator,
  type CommandCaller,
} from "./ports";

afterEach(() => {
  vi.unstubAllGlobals();
});

/** A command caller that records its calls and answers from a table. */
function fakeCall(answer: (command: string, args: Record<string, unknown>) => unknown) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const call: CommandCaller = async (command, args) => {
    calls.push([command, args]);
    return answer(command, args ?? {});
  };
  return { call, calls };
}

const rejectWith = (value: unknown) => () => {
  throw value;
};

describe("toAppendError", () => {
  const plain = new Error("bridge broke");
  it.each([
    [
      "a duplicate object",
      { ids: ["b", "a"], kind: "duplicate" },
      DuplicateEventError,
      "既にある id のイベントを追記しようとした: b, a",
    ],
    [
      "a duplicate without ids",
      { kind: "duplicate" },
      DuplicateEventError,
      "既にある id のイベントを追記しようとした: ",
    ],
    [
      "a broken object",
      { kind: "broken", problems: ["[0] id が空", "[1] x"] },
      Error,
      "イベントの外枠が壊れている（端末側）:\n  [0] id が空\n  [1] x",
    ],
    ["a broken object without problems", { kind: "broken" }, Error, "イベントの外枠が壊れている（端末側）:\n  "],
    ["a failed object", { kind: "failed", message: "database is locked" }, Error, "database is locked"],
    ["a kind without a message", { kind: "odd", n: 1 }, Error, '{"kind":"odd","n":1}'],
    [
      "a text",
      "invalid args `events` for command `quil_events_append`",
      Error,
      "invalid args `events` for command `quil_events_append`",
    ],
    ["a number", 42, Error, "42"],
  ])("maps %s", (_name, rejection, type, message) => {
    const e = toAppendError(rejection);
    expect(e).toBeInstanceOf(type);
    expect(e.message).toBe(message);
  });

  it("keeps the page's own invalid error distinct from the shell's broken one", () => {
    const e = toAppendError({ kind: "broken", problems: ["p"] });
    expect(e).not.toBeInstanceOf(InvalidEventError);
    expect(e).not.toHaveProperty("problems");
  });

  it("returns an error value unchanged", () => {
    expect(toAppendError(plain)).toBe(plain);
  });
});

describe("toArtFailure", () => {
  it.each([
    ["refused", "no", { kind: "refused", said: "no" }],
    ["no-tool", "", { kind: "no-tool", said: "" }],
    ["died", "x", { kind: "died", said: "x" }],
    ["no-record", "", { kind: "no-record", said: "" }],
    ["unavailable", "", { kind: "unavailable", said: "" }],
    ["timeout", "", { kind: "died", said: "(timeout)" }],
    ["timeout", "took too long", { kind: "died", said: "(timeout) took too long" }],
    ["Refused", "", { kind: "died", said: "(Refused)" }],
  ])("(%j, %j)", (kind, said, expected) => {
    expect(toArtFailure(kind, said)).toEqual(expected);
  });
});

describe("toAiCliError", () => {
  it.each([
    ["a text", "network down", "unexpected", "network down", "unexpected: network down"],
    ["an error", new Error("boom"), "unexpected", "boom", "unexpected: boom"],
    ["an error with an empty message", new Error(""), "unexpected", "", "unexpected"],
    ["a like value", { code: "busy", detail: "later" }, "busy", "later", "busy: later"],
    ["a like value without detail", { code: "stopped" }, "stopped", "", "stopped"],
    ["an unknown code", { code: "nope", detail: "d" }, "unexpected", "[object Object]", "unexpected: [object Object]"],
    ["null", null, "unexpected", "null", "unexpected: null"],
  ])("maps %s", (_name, value, code, detail, message) => {
    const e = toAiCliError(value);
    expect(e).toBeInstanceOf(AiCliError);
    expect(e.name).toBe("AiCliError");
    expect([e.code, e.detail, e.message]).toEqual([code, detail, message]);
  });

  it("returns an AiCliError unchanged and keeps a like value's tool", () => {
    const e = new AiCliError("busy", "x", "codex");
    expect(toAiCliError(e)).toBe(e);
    expect(toAiCliError({ code: "cli_missing", tool: "codex" }).tool).toBe("codex");
    expect(isAiCliErrorLike({ code: 3 })).toBe(false);
  });
});

describe("commandEventStore", () => {
  const WORK = "0199f4c0-da1d-7000-8000-00000000000a";
  const event = {
    id: "0199f4c0-da1d-7000-8000-000000000001",
    workId: WORK,
    context: "lettering",
    type: "letter_placed",
    schemaVersion: 1,
    at: "2026-01-01T00:00:00.000Z",
    actor: { kind: "user" as const },
    payload: { a: 1 },
  };

  it("sends a sound batch as its events argument and succeeds on a null answer", async () => {
    const { call, calls } = fakeCall(() => null);
    await commandEventStore(call).append([event]);
    expect(calls).toEqual([["quil_events_append", { events: [event] }]]);
  });

  it.each([
    ["duplicate", { ids: ["x", "y"], kind: "duplicate" }, "既にある id のイベントを追記しようとした: x, y"],
    ["broken", { kind: "broken", problems: ["p"] }, "イベントの外枠が壊れている（端末側）:\n  p"],
    ["failed", { kind: "failed", message: "disk full" }, "disk full"],
    ["a shell text", "missing state", "missing state"],
  ])("maps an append rejection (%s)", async (_name, rejection, message) => {
    const { call } = fakeCall(rejectWith(rejection));
    await expect(commandEventStore(call).append([event])).rejects.toThrow(message);
  });

  it("names each read's command and arguments, and maps a read's rejection to its message", async () => {
    const { call, calls } = fakeCall(() => []);
    const store = commandEventStore(call);
    await store.load(WORK);
    await store.loadContext(WORK, "check");
    await store.listWorkIds();
    expect(calls).toEqual([
      ["quil_events_load", { workId: WORK }],
      ["quil_events_load_context", { workId: WORK, context: "check" }],
      ["quil_work_ids", undefined],
    ]);
    const failing = commandEventStore(fakeCall(rejectWith({ kind: "failed", message: "database is locked" })).call);
    const error = await failing.load(WORK).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe("database is locked");
  });
});

describe("commandImageGenerator", () => {
  const SHA = "ab".repeat(32);

  it("sends a null model and an empty list by default and credits codex", async () => {
    const { call, calls } = fakeCall(() => ({ ok: "true", sha256: SHA, bytes: 1234 }));
    const result = await commandImageGenerator(call).generate({ prompt: "p", mark: "m" });
    expect(calls).toEqual([["quil_art_generate", { prompt: "p", mark: "m", model: null, refs: [] }]]);
    expect(result).toEqual({ ok: true, sha256: SHA, bytes: 1234, model: "codex" });
  });

  it("credits the model asked for", async () => {
    const { call } = fakeCall(() => ({ ok: "true", sha256: SHA, bytes: 1 }));
    const result = await commandImageGenerator(call).generate({ prompt: "p", mark: "m", model: "gpt-image" });
    expect(result).toMatchObject({ ok: true, model: "gpt-image" });
  });

  it("sends only stored-art names as references", async () => {
    const { call, calls } = fakeCall(() => ({ ok: "true", sha256: SHA, bytes: 1 }));
    const upper = "AB".repeat(32);
    await commandImageGenerator(call).generate({
      prompt: "p",
      mark: "m",
      refs: [SHA, "../../etc/passwd", `${SHA}.png`, upper, "/abs/" + SHA, "ab".repeat(31)],
    });
    expect(calls[0]?.[1]?.["refs"]).toEqual([SHA, upper]);
  });

  it.each([
    [
      "a listed kind",
      { ok: "false", kind: "refused", said: "no", limit_percent: 80 },
      { ok: false, kind: "refused", said: "no", limitPercent: 80 },
    ],
    [
      "an unknown kind, nothing said",
      { ok: "false", kind: "weird", said: "", limit_percent: null },
      { ok: false, kind: "died", said: "(weird)", limitPercent: null },
    ],
    [
      "an unknown kind with words",
      { ok: "false", kind: "weird", said: "hm", limit_percent: null },
      { ok: false, kind: "died", said: "(weird) hm", limitPercent: null },
    ],
    [
      "a boolean ok is not success",
      { ok: true, kind: "died", said: "", limit_percent: 12.5 },
      { ok: false, kind: "died", said: "", limitPercent: 12.5 },
    ],
  ])("maps a failure answer: %s", async (_name, answer, expected) => {
    const result = await commandImageGenerator(fakeCall(() => answer).call).generate({ prompt: "p", mark: "m" });
    expect(result).toEqual(expected);
  });

  it("passes a rejected generate through unchanged", async () => {
    const gen = commandImageGenerator(fakeCall(rejectWith("invalid args")).call);
    await expect(gen.generate({ prompt: "p", mark: "m" })).rejects.toBe("invalid args");
  });

  it("reads art and asks whether art is available", async () => {
    const { call, calls } = fakeCall((command) => (command === "quil_art_read" ? "data:image/png;base64,AA==" : true));
    const gen = commandImageGenerator(call);
    expect(await gen.read(SHA)).toBe("data:image/png;base64,AA==");
    expect(await gen.available()).toBe(true);
    expect(calls).toEqual([
      ["quil_art_read", { sha256: SHA }],
      ["quil_art_available", undefined],
    ]);
    expect(await commandImageGenerator(fakeCall(() => null).call).read(SHA)).toBeNull();
  });
});

describe("in an ordinary browser", () => {
  it("has no shell, no art and no version", async () => {
    vi.stubGlobal("window", {});
    expect(inShell()).toBe(false);
    await expect(callCommand("quil_store_path")).rejects.toBeInstanceOf(Error);
    expect(await appVersion()).toBeNull();
    expect(await unavailableImageGenerator.available()).toBe(false);
    expect(await unavailableImageGenerator.read("x")).toBeNull();
    expect(await unavailableImageGenerator.generate({ prompt: "p", mark: "m" })).toEqual({
      ok: false,
      kind: "unavailable",
      said: "",
      limitPercent: null,
    });
  });

  it("has no shell when there is no window at all", () => {
    vi.stubGlobal("window", undefined);
    expect(inShell()).toBe(false);
  });
});

describe("inside the shell", () => {
  it("calls commands over the window's bridge with an empty object for no arguments", async () => {
    const invoke = vi.fn(async (command: string) =>
      command === "plugin:app|version" ? "0.1.2" : "/data/events.sqlite3",
    );
    vi.stubGlobal("window", { __quillmar: { invoke, channel: () => 1, unchannel: () => {}, __emit: () => {} } });
    expect(inShell()).toBe(true);
    expect(await appVersion()).toBe("0.1.2");
    expect(await bridgeStorePath()).toBe("/data/events.sqlite3");
    expect(invoke.mock.calls).toEqual([
      ["plugin:app|version", {}],
      ["quil_store_path", {}],
    ]);
  });

  it("passes a store path rejection through and turns a version failure into null", async () => {
    const failing = fakeCall(rejectWith("no state")).call;
    await expect(bridgeStorePath(failing)).rejects.toBe("no state");
    expect(await appVersion(failing)).toBeNull();
  });
});
