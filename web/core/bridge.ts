// The page's view of the command bridge that the desktop shell injects before
// any page script runs. The shell's injected script defines exactly this
// object under exactly this name; a contract test runs that script against a
// fake message handler to keep the two sides in step.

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

/** What the page posts to the message handler for every `invoke`. */
export type BridgeRequest = { command: string; args: CommandArgs };

/** What the shell answers to every posted request. */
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
