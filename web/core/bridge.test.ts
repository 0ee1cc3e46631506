// The shell's injected bridge script and the page's view of it must agree:
// run the real script in a fake window with a fake WebKit message handler.
import { describe, expect, it, vi, afterEach } from "vitest";
import { BRIDGE_GLOBAL, bridgeOf } from "./bridge";
import { callCommand, commandEventStore, inShell, toAppendError } from "./ports";
import { DuplicateEventError } from "./events";
import { fakeWindow, runShellBridge, shellBridge, type PostMessage } from "./testing/fakeShell";

afterEach(() => {
  vi.unstubAllGlobals();
});

function shellWith(postMessage?: PostMessage) {
  const posted: unknown[] = [];
  const win = runShellBridge(
    fakeWindow(
      postMessage &&
        ((message: unknown) => {
          posted.push(message);
          return postMessage(message);
        }),
    ),
  );
  return { win, bridge: shellBridge(win), posted };
}

describe("the shell's bridge script", () => {
  it("defines one frozen, fixed bridge under the page's agreed name", () => {
    const { win, bridge } = shellWith(() => Promise.resolve({ ok: null }));
    expect(bridgeOf(win)).toBe(bridge);
    expect(Object.isFrozen(bridge)).toBe(true);
    const property = Object.getOwnPropertyDescriptor(win, BRIDGE_GLOBAL);
    expect(property).toMatchObject({ writable: false, configurable: false });
    for (const name of ["invoke", "channel", "unchannel", "__emit"]) {
      expect(typeof (bridge as unknown as Record<string, unknown>)[name]).toBe("function");
    }
  });

  it("posts the command with its arguments, or an empty object", async () => {
    const { bridge, posted } = shellWith(() => Promise.resolve({ ok: null }));
    await bridge.invoke("quil_events_load", { workId: "w" });
    await bridge.invoke("quil_store_path");
    expect(posted).toEqual([
      { command: "quil_events_load", args: { workId: "w" } },
      { command: "quil_store_path", args: {} },
    ]);
  });

  it.each([
    ["a JSON answer", { ok: [1, { a: "b" }] }, [1, { a: "b" }]],
    ["a null answer", { ok: null }, null],
    ["a false answer", { ok: false }, false],
  ])("resolves with %s unwrapped", async (_name, reply, expected) => {
    const { bridge } = shellWith(() => Promise.resolve(reply));
    await expect(bridge.invoke("c")).resolves.toEqual(expected);
  });

  it.each([
    ["a store error object", { ids: ["a"], kind: "duplicate" }],
    ["a text", "invalid args `workId` for command `quil_events_load`"],
    ["a null rejection", null],
  ])("rejects with %s unchanged", async (_name, err) => {
    const { bridge } = shellWith(() => Promise.resolve({ err }));
    await expect(bridge.invoke("c")).rejects.toEqual(err);
  });

  it("turns a shell store rejection into the page's duplicate error end to end", async () => {
    const { bridge } = shellWith(() => Promise.resolve({ err: { ids: ["x"], kind: "duplicate" } }));
    const error = await bridge.invoke("quil_work_ids").catch(toAppendError);
    expect(error).toBeInstanceOf(DuplicateEventError);
    const store = commandEventStore((c, a) => bridge.invoke(c, a));
    await expect(store.listWorkIds()).rejects.toBeInstanceOf(DuplicateEventError);
  });

  it("rejects with a text when the shell answers something it cannot read", async () => {
    const { bridge } = shellWith(() => Promise.resolve(42));
    await expect(bridge.invoke("c")).rejects.toBeTypeOf("string");
  });

  it("rejects with a text when there is no message handler", async () => {
    const { bridge } = shellWith(undefined);
    await expect(bridge.invoke("c")).rejects.toBeTypeOf("string");
  });

  it("rejects with a text when posting throws", async () => {
    const { bridge } = shellWith(() => {
      throw new Error("cannot clone");
    });
    await expect(bridge.invoke("c", { f: 1 })).rejects.toBe("Error: cannot clone");
  });

  it("delivers channel messages with their index to the right listener until unchannelled", () => {
    const { bridge } = shellWith(() => Promise.resolve({ ok: null }));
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
    const { win, bridge } = shellWith(() => Promise.resolve({ ok: null }));
    runShellBridge(win);
    expect(shellBridge(win)).toBe(bridge);
  });

  it("is what the page's command caller finds on its window", async () => {
    const { win } = shellWith(() => Promise.resolve({ ok: "/data/events.sqlite3" }));
    vi.stubGlobal("window", win);
    expect(inShell()).toBe(true);
    await expect(callCommand("quil_store_path")).resolves.toBe("/data/events.sqlite3");
  });
});
