// The shell's injected bridge scripts and the page's view of them must agree:
// run the real bridge and relay in a fake window with a fake WebKit message handler.
import { describe, expect, it, vi, afterEach } from "vitest";
import { BRIDGE_GLOBAL, MAX_ARGUMENT_DEPTH, MAX_ARGUMENT_SIZE, bridgeOf } from "./bridge";
import { callCommand, commandEventStore, inShell, toAppendError } from "./ports";
import { DuplicateEventError } from "./events";
import { fakeWindowPosting, runShellBridge, shellAnswer, shellBridge, type PostMessage } from "./testing/fakeShell";

afterEach(() => {
  vi.unstubAllGlobals();
});

/** A handler answering every call with the JSON text of `reply`, as the shell does. */
const answering = (reply: unknown) => () => shellAnswer(JSON.stringify(reply));

function shellWith(postMessage?: PostMessage) {
  const posted: string[] = [];
  const win = runShellBridge(
    fakeWindowPosting(
      postMessage &&
        ((text: string) => {
          posted.push(text);
          return postMessage(text);
        }),
    ),
  );
  return { win, bridge: shellBridge(win), posted };
}

/** `value` wrapped in `depth` arrays. */
function nested(depth: number): unknown {
  let value: unknown = 1;
  for (let i = 0; i < depth; i++) value = [value];
  return value;
}

describe("the shell's bridge script", () => {
  it("defines one frozen, fixed bridge under the page's agreed name", () => {
    const { win, bridge } = shellWith(answering({ ok: null }));
    expect(bridgeOf(win)).toBe(bridge);
    expect(Object.isFrozen(bridge)).toBe(true);
    const property = Object.getOwnPropertyDescriptor(win, BRIDGE_GLOBAL);
    expect(property).toMatchObject({ writable: false, configurable: false });
    for (const name of ["invoke", "channel", "unchannel", "__emit"]) {
      expect(typeof (bridge as unknown as Record<string, unknown>)[name]).toBe("function");
    }
  });

  it("posts the command with its arguments, or an empty object, as JSON text", async () => {
    const { bridge, posted } = shellWith(answering({ ok: null }));
    await bridge.invoke("quil_events_load", { workId: "w", left: undefined });
    await bridge.invoke("quil_store_path");
    expect(posted).toEqual([
      '{"command":"quil_events_load","args":{"workId":"w"}}',
      '{"command":"quil_store_path","args":{}}',
    ]);
  });

  it("reads the answer's text, so objects keep the key order the shell wrote", async () => {
    const text = '{"ok":[{"id":"e1","workId":"w","payload":{"b":{"z":0,"y":1},"a":1}}]}';
    const { bridge } = shellWith(() => shellAnswer(text));
    const records = (await bridge.invoke("quil_events_load", { workId: "w" })) as unknown[];
    expect(JSON.stringify(records[0])).toBe('{"id":"e1","workId":"w","payload":{"b":{"z":0,"y":1},"a":1}}');
    const rejection = '{"err":{"kind":"broken","problems":["[0] id が空"]}}';
    const failing = shellWith(() => shellAnswer(rejection)).bridge.invoke("quil_events_append");
    await expect(failing.catch((e: unknown) => Object.keys(e as object))).resolves.toEqual(["kind", "problems"]);
  });

  it.each([
    ["a JSON answer", { ok: [1, { a: "b" }] }, [1, { a: "b" }]],
    ["a null answer", { ok: null }, null],
    ["a false answer", { ok: false }, false],
  ])("resolves with %s unwrapped", async (_name, reply, expected) => {
    const { bridge } = shellWith(answering(reply));
    await expect(bridge.invoke("c")).resolves.toEqual(expected);
  });

  it.each([
    ["a store error object", { ids: ["a"], kind: "duplicate" }],
    ["a text", "invalid args `workId` for command `quil_events_load`"],
    ["a null rejection", null],
  ])("rejects with %s unchanged", async (_name, err) => {
    const { bridge } = shellWith(answering({ err }));
    await expect(bridge.invoke("c")).rejects.toEqual(err);
  });

  it("sends raw bytes as Base64 text", async () => {
    const { bridge, posted } = shellWith(answering({ ok: null }));
    await bridge.invoke("c", new Uint8Array([0, 1, 255]) as never);
    await bridge.invoke("c", new Uint16Array([0x0100]).buffer as never);
    await bridge.invoke("c", new Uint8Array([9, 8, 7, 6]).subarray(1, 3) as never);
    expect(posted.map((text) => JSON.parse(text) as unknown)).toEqual([
      { command: "c", bytes: "AAH/" },
      { command: "c", bytes: "AAE=" },
      { command: "c", bytes: "CAc=" },
    ]);
  });

  it("refuses arguments over the size limit at once and sends nothing", async () => {
    const { bridge, posted } = shellWith(answering({ ok: null }));
    await expect(bridge.invoke("c", new Uint8Array(MAX_ARGUMENT_SIZE + 1) as never)).rejects.toBe(
      "cannot send `c`: the raw bytes are 32.0 MiB; at most 32.0 MiB can be sent",
    );
    await expect(bridge.invoke("c", { text: "x".repeat(MAX_ARGUMENT_SIZE) })).rejects.toBe(
      "cannot send `c`: the arguments are 32.0 MiB as JSON; at most 32.0 MiB can be sent",
    );
    expect(posted).toEqual([]);
  });

  it("refuses what JSON cannot carry with a text naming the fault and where it is", async () => {
    const cycle: Record<string, unknown> = { name: "c" };
    cycle["self"] = { back: cycle };
    const tooDeep = `args.v${"[0]".repeat(MAX_ARGUMENT_DEPTH - 1)} nests deeper than 256 levels`;
    const cases: [string, Record<string, unknown>, string][] = [
      ["a function", { events: [{ payload: { f: () => 1 } }] }, "args.events[0].payload.f is a function"],
      ["a Symbol", { s: Symbol("s") }, "args.s is a Symbol"],
      ["a BigInt", { n: [1n] }, "args.n[0] is a BigInt"],
      ["a cycle", { c: cycle }, "args.c.self.back refers back to args.c (a cycle)"],
      ["a lone surrogate", { t: "ok \uD83D" }, "args.t holds a lone surrogate (U+D83D), which is not text"],
      [
        "a lone surrogate in a key",
        { ["\uDE00"]: 1 },
        "a key in args holds a lone surrogate (U+DE00), which is not text",
      ],
      ["nesting one level past the limit", { v: nested(MAX_ARGUMENT_DEPTH) }, tooDeep],
      ["nesting that would overflow a recursive writer", { v: nested(100_000) }, tooDeep],
    ];
    const { bridge, posted } = shellWith(answering({ ok: null }));
    for (const [name, args, fault] of cases) {
      await expect(bridge.invoke("quil_events_append", args), name).rejects.toBe(
        `cannot send \`quil_events_append\`: ${fault}`,
      );
    }
    expect(posted).toEqual([]);
  });

  it("sends what JSON carries: shared objects, the deepest nesting allowed, paired surrogates", async () => {
    const shared = { a: 1 };
    const args = { x: shared, y: [shared], v: nested(MAX_ARGUMENT_DEPTH - 1), text: "😀" };
    const { bridge, posted } = shellWith(answering({ ok: null }));
    await bridge.invoke("c", args);
    expect(JSON.parse(posted[0]!)).toEqual({ command: "c", args });
  });

  it("turns a shell store rejection into the page's duplicate error end to end", async () => {
    const { bridge } = shellWith(answering({ err: { ids: ["x"], kind: "duplicate" } }));
    const error = await bridge.invoke("quil_work_ids").catch(toAppendError);
    expect(error).toBeInstanceOf(DuplicateEventError);
    const store = commandEventStore((c, a) => bridge.invoke(c, a));
    await expect(store.listWorkIds()).rejects.toBeInstanceOf(DuplicateEventError);
  });

  const notUnderstood = "the shell sent an answer the bridge does not understand";
  it.each([
    ["a resolved value", () => Promise.resolve('{"ok":1}'), notUnderstood],
    ["an envelope that is not JSON", () => shellAnswer('{"ok":[1'), notUnderstood],
    ["an envelope with text after it", () => shellAnswer('{"ok":1} {"err":2}'), notUnderstood],
    ["a rejection that is no Error", () => Promise.reject('{"ok":1}'), 'the shell did not answer: {"ok":1}'],
  ])("rejects with a text when the shell answers %s", async (_name, reply, expected) => {
    const { bridge } = shellWith(reply);
    await expect(bridge.invoke("c")).rejects.toBe(expected);
  });

  it("rejects with a text when there is no message handler", async () => {
    const { bridge } = shellWith(undefined);
    await expect(bridge.invoke("c")).rejects.toBe("the shell's message handler is missing");
  });

  it("rejects with a text when posting fails", async () => {
    const throwing = shellWith(() => {
      throw new Error("cannot post");
    });
    await expect(throwing.bridge.invoke("c", { f: 1 })).rejects.toBe("the shell did not answer: Error: cannot post");
    // A failure is told from an answer by its envelope.
    for (const message of ["gone", "{}", '{"okay":1}']) {
      const refusing = shellWith(() => Promise.reject(new Error(message)));
      await expect(refusing.bridge.invoke("c")).rejects.toBe(`the shell did not answer: Error: ${message}`);
    }
  });

  it("delivers channel messages with their index to the right listener until unchannelled", () => {
    const { bridge } = shellWith(answering({ ok: null }));
    const a: [unknown, number][] = [];
    const b: [unknown, number][] = [];
    const ida = bridge.channel((m, i) => a.push([m, i]));
    const idb = bridge.channel((m, i) => b.push([m, i]));
    expect(ida).not.toBe(idb);
    bridge.__emit(ida, 1, { event: "Progress" });
    bridge.__emit(ida, 0, { event: "Started" });
    bridge.__emit(idb, 0, "only b");
    bridge.unchannel(ida);
    bridge.__emit(ida, 2, { event: "Finished" });
    expect(a).toEqual([
      [{ event: "Progress" }, 1],
      [{ event: "Started" }, 0],
    ]);
    expect(b).toEqual([["only b", 0]]);
  });

  it("keeps the first bridge when the script runs twice", () => {
    const { win, bridge } = shellWith(answering({ ok: null }));
    runShellBridge(win);
    expect(shellBridge(win)).toBe(bridge);
  });

  it("is what the page's command caller finds on its window", async () => {
    const { win } = shellWith(answering({ ok: "/data/events.sqlite3" }));
    vi.stubGlobal("window", win);
    expect(inShell()).toBe(true);
    await expect(callCommand("quil_store_path")).resolves.toBe("/data/events.sqlite3");
  });
});
