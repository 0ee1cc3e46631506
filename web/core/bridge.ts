// The page's view of the command bridge that the desktop shell injects before
// any page script runs. The shell's injected script defines exactly this
// object under exactly this name; a contract test runs that script (and its
// relay to the shell's message handler) against a fake handler to keep the
// two sides in step.
//
// Calls and answers cross as JSON text, parsed in the bridge, so an answer
// keeps the key order the shell wrote. The bridge refuses, with a text naming
// the fault, anything JSON cannot carry (functions, Symbols, BigInts, cycles,
// lone surrogates, nesting deeper than MAX_ARGUMENT_DEPTH) and arguments
// larger than MAX_ARGUMENT_SIZE; raw bytes travel as Base64.

/** Name of the frozen bridge object on the page's window. */
export const BRIDGE_GLOBAL = "__quillmar";

/** Name of the WebKit script message handler the bridge posts to. */
export const SHELL_MESSAGE_HANDLER = "quillmar";

export type CommandArgs = Record<string, unknown>;

/** A streamed message listener: the message and its 0-based index on its channel. */
export type ChannelListener = (message: unknown, index: number) => void;

export interface QuillmarBridge {
  /** Runs one command; resolves with its JSON answer, rejects with its rejection value unchanged. */
  invoke(command: string, args?: CommandArgs): Promise<unknown>;
  /** Opens a channel and returns its id, which the page passes in a command's args. */
  channel(listener: ChannelListener): number;
  unchannel(id: number): void;
  /** Called by the shell only, to deliver one message of a channel. */
  __emit(id: number, index: number, message: unknown): void;
}

/** How deeply the arguments of one call may nest (the arguments object is level 1). */
export const MAX_ARGUMENT_DEPTH = 256;

/** The most raw bytes, or characters of JSON text, one call may send. */
export const MAX_ARGUMENT_SIZE = 32 * 1024 * 1024;

/** What the bridge posts to the shell for every `invoke`, as JSON text. */
export type BridgeRequest = { command: string; args: unknown } | { command: string; bytes: string };

/** What the shell answers to every posted request, as JSON text. */
export type BridgeReply = { ok: unknown } | { err: unknown };

function isBridge(value: unknown): value is QuillmarBridge {
  if (typeof value !== "object" || value === null) return false;
  const b = value as Partial<Record<keyof QuillmarBridge, unknown>>;
  return typeof b.invoke === "function" && typeof b.channel === "function";
}

/** The bridge carried by a window-like host, or null when there is none. */
export function bridgeOf(host: unknown): QuillmarBridge | null {
  if (typeof host !== "object" || host === null) return null;
  const bridge = (host as Record<string, unknown>)[BRIDGE_GLOBAL];
  return isBridge(bridge) ? bridge : null;
}

/** The page window's bridge, looked up at the moment of the call. */
export function pageBridge(): QuillmarBridge | null {
  const g = globalThis as { window?: unknown };
  return bridgeOf(g.window);
}
