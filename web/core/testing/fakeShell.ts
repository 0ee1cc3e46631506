// Test doubles for the desktop shell: its injected bridge script run in a
// fake window, and a small stand-in for the shell's event commands.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import {
  BRIDGE_GLOBAL,
  SHELL_MESSAGE_HANDLER,
  type BridgeReply,
  type BridgeRequest,
  type CommandArgs,
  type QuillmarBridge,
} from "../bridge";

// Resolved as a path, not a URL: DOM test environments put their own URL class in place.
export const SHELL_BRIDGE_SCRIPT = resolve(
  dirname(fileURLToPath(import.meta.url)),
  "../../../src/platform/gtk/bridge.js",
);

export type PostMessage = (message: unknown) => unknown;

export type FakeWindow = Record<string, unknown> & { webkit?: unknown };

/** A window-like object whose WebKit message handler is the given function. */
export function fakeWindow(postMessage?: PostMessage): FakeWindow {
  if (!postMessage) return {};
  const handler = { postMessage };
  return { webkit: { messageHandlers: { [SHELL_MESSAGE_HANDLER]: handler } } };
}

/** Runs the shell's injected script against a fake window and returns the window. */
export function runShellBridge(win: FakeWindow): FakeWindow {
  const source = readFileSync(SHELL_BRIDGE_SCRIPT, "utf8");
  new Function("window", source)(win);
  return win;
}

export function shellBridge(win: FakeWindow): QuillmarBridge {
  return win[BRIDGE_GLOBAL] as QuillmarBridge;
}

type Stored = { record: Record<string, unknown>; row: number };

/**
 * The shell's event commands over an in-memory table, answering as the shell
 * does: an {ok} or {err} envelope, with store errors as JSON objects.
 */
export function fakeEventBackend() {
  const rows: Stored[] = [];
  const posted: BridgeRequest[] = [];
  const byAtThenRow = (a: Stored, b: Stored): number => {
    const x = String(a.record["at"]);
    const y = String(b.record["at"]);
    return x < y ? -1 : x > y ? 1 : a.row - b.row;
  };
  const answer = (command: string, args: CommandArgs): BridgeReply => {
    switch (command) {
      case "quil_events_append": {
        const events = args["events"] as Record<string, unknown>[];
        const known = new Set(rows.map((r) => r.record["id"]));
        const ids = events.map((e) => String(e["id"])).filter((id) => known.has(id));
        if (ids.length > 0) return { err: { ids, kind: "duplicate" } };
        for (const e of events) rows.push({ record: e, row: rows.length });
        return { ok: null };
      }
      case "quil_events_load":
        return {
          ok: rows
            .filter((r) => r.record["workId"] === args["workId"])
            .sort(byAtThenRow)
            .map((r) => r.record),
        };
      case "quil_events_load_context":
        return {
          ok: rows
            .filter((r) => r.record["workId"] === args["workId"] && r.record["context"] === args["context"])
            .sort(byAtThenRow)
            .map((r) => r.record),
        };
      case "quil_work_ids": {
        const first = new Map<unknown, Stored>();
        for (const r of [...rows].sort(byAtThenRow))
          if (!first.has(r.record["workId"])) first.set(r.record["workId"], r);
        return { ok: [...first.keys()] };
      }
      default:
        return { err: `unknown command ${command}` };
    }
  };
  const postMessage: PostMessage = (message) => {
    // The web view hands the shell a serialised copy, never the page's objects.
    const m = JSON.parse(JSON.stringify(message)) as BridgeRequest;
    posted.push(m);
    return Promise.resolve(JSON.parse(JSON.stringify(answer(m.command, m.args))) as unknown);
  };
  return { postMessage, posted };
}
