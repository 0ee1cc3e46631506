// Test doubles for the desktop shell: its injected bridge scripts run in a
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

// Resolved as paths, not URLs: DOM test environments put their own URL class in place.
const shellScript = (name: string) =>
  resolve(dirname(fileURLToPath(import.meta.url)), "../../../src/platform/gtk", name);
export const SHELL_BRIDGE_SCRIPT = shellScript("bridge.js");
export const SHELL_RELAY_SCRIPT = shellScript("bridge_relay.js");

/**
 * The shell's message handler as the relay meets it: takes the call's JSON
 * text and returns a promise, which the shell rejects with an Error whose
 * message is the answer's JSON text (see `shellAnswer`).
 */
export type PostMessage = (text: string) => unknown;

/** How the shell's message handler settles a call answered with `envelope`'s JSON text. */
export function shellAnswer(envelopeText: string): Promise<never> {
  return Promise.reject(new Error(envelopeText));
}

/** A stand-in for the shell's commands: takes one call as the bridge sent it, answers (a promise of) its envelope. */
export type ShellHandler = (request: BridgeRequest) => unknown;

export type FakeWindow = Record<string, unknown> & { webkit?: unknown };

/**
 * A window-like object with a document the bridge and its relay share and,
 * when given, a WebKit message handler that is the given function, which
 * meets the texts exactly as the shell does.
 */
export function fakeWindowPosting(postMessage?: PostMessage): FakeWindow {
  const win: FakeWindow = { document: new EventTarget(), CustomEvent, btoa };
  if (postMessage) win.webkit = { messageHandlers: { [SHELL_MESSAGE_HANDLER]: { postMessage } } };
  return win;
}

/** A fake window whose shell answers each call with `handler`'s envelope ({ok} or {err}). */
export function fakeWindow(handler?: ShellHandler): FakeWindow {
  return fakeWindowPosting(
    handler && (async (text: string) => shellAnswer(JSON.stringify(await handler(JSON.parse(text) as BridgeRequest)))),
  );
}

/**
 * A script for a browser page that stands in for the desktop shell: `handler`,
 * the source of a function that takes one call as the bridge sent it
 * ({command, args}) and returns (a promise of) its envelope ({ok} or {err}),
 * behind the message handler, then the shell's relay and bridge as the shell
 * injects them.
 */
export function fakeShellPageScript(handler: string): string {
  return `window.webkit = { messageHandlers: { ${SHELL_MESSAGE_HANDLER}: { postMessage(text) {
      return Promise.resolve((${handler})(JSON.parse(text))).then((envelope) => {
        throw new Error(JSON.stringify(envelope));
      });
    } } } };
    ${readFileSync(SHELL_RELAY_SCRIPT, "utf8")}
    ${readFileSync(SHELL_BRIDGE_SCRIPT, "utf8")}`;
}

/** fakeShellPageScript answering each command from `answers`, and {err} for any other. */
export function fakeShellInitScript(answers: Record<string, unknown>): string {
  return fakeShellPageScript(`(m) => {
    const answers = ${JSON.stringify(answers)};
    return m.command in answers ? { ok: answers[m.command] } : { err: "not in this test" };
  }`);
}

/** Runs the shell's injected relay and bridge against a fake window and returns the window. */
export function runShellBridge(win: FakeWindow): FakeWindow {
  for (const script of [SHELL_RELAY_SCRIPT, SHELL_BRIDGE_SCRIPT]) {
    new Function("window", readFileSync(script, "utf8"))(win);
  }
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
  const postMessage: ShellHandler = (m) => {
    posted.push(m);
    const args = "args" in m ? (m.args as CommandArgs) : {};
    return Promise.resolve(answer(m.command, args));
  };
  return { postMessage, posted };
}
