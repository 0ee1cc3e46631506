// The ports the studio core works against, and their adapters over the
// shell's command bridge (plus the browser stand-ins that need no shell).
import { pageBridge, type CommandArgs } from "./bridge";
import { DuplicateEventError, validateBatch, type EventRecord } from "./events";
import { failureMessage, plainText } from "./failureText";

export type { ObservableStore, StoreFactory, Listener } from "./stores";
export { createReactiveStore, createPlainStore } from "./stores";

// ---------------------------------------------------------------- ports

export interface EventStorePort {
  append(events: readonly EventRecord[]): Promise<void>;
  load(workId: string): Promise<EventRecord[]>;
  loadContext(workId: string, context: string): Promise<EventRecord[]>;
  listWorkIds(): Promise<string[]>;
}

export const artFailureKinds = ["refused", "no-tool", "died", "no-record", "unavailable"] as const;
export type ArtFailureKind = (typeof artFailureKinds)[number];

export type ArtResult =
  | { ok: true; sha256: string; bytes: number; model: string }
  | { ok: false; kind: ArtFailureKind; said: string; limitPercent: number | null };

export type ArtRequest = {
  prompt: string;
  mark: string;
  model?: string | null;
  refs?: readonly string[];
};

export interface ImageGeneratorPort {
  generate(request: ArtRequest): Promise<ArtResult>;
  /** A data URL of the stored image, or null when there is none. */
  read(sha256: string): Promise<string | null>;
  available(): Promise<boolean>;
}

export type UpdateInfo = { version: string; notes: string | null; date: string | null };

export interface UpdateBackend {
  readonly mode: "updater";
  check(): Promise<UpdateInfo | null>;
  install(onProgress: (fraction: number | null) => void): Promise<void>;
  relaunch(): Promise<void>;
}

// ---------------------------------------------------------------- the bridge

/** Runs one named command with a JSON argument object. */
export type CommandCaller = (command: string, args?: CommandArgs) => Promise<unknown>;

/**
 * Runs one command over the shell's bridge: its JSON answer, or its
 * rejection value unchanged. Outside the shell it fails.
 */
export const callCommand: CommandCaller = (command, args = {}) => {
  const bridge = pageBridge();
  if (!bridge) return Promise.reject(new Error(`command bridge is not available: ${command}`));
  try {
    return bridge.invoke(command, args);
  } catch (e) {
    return Promise.reject(e);
  }
};

/** True when the page's window carries the shell's bridge. */
export function inShell(): boolean {
  return pageBridge() !== null;
}

// ---------------------------------------------------------------- errors

function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(plainText) : [];
}

/** Turns a store command's rejection value into the page's error. */
export function toAppendError(rejection: unknown): Error {
  if (typeof rejection === "object" && rejection !== null && "kind" in rejection) {
    const r = rejection as { kind: unknown; ids?: unknown; problems?: unknown; message?: unknown };
    if (r.kind === "duplicate") return new DuplicateEventError(textList(r.ids));
    if (r.kind === "broken") {
      return new Error(`イベントの外枠が壊れている（端末側）:\n  ${textList(r.problems).join("\n  ")}`);
    }
    if ("message" in r) return new Error(plainText(r.message));
    let json: string;
    try {
      json = JSON.stringify(rejection) ?? plainText(rejection);
    } catch {
      json = plainText(rejection);
    }
    return new Error(json);
  }
  if (rejection instanceof Error) return rejection;
  return new Error(plainText(rejection));
}

export function toArtFailure(kind: string, said: string): { kind: ArtFailureKind; said: string } {
  if ((artFailureKinds as readonly string[]).includes(kind)) {
    return { kind: kind as ArtFailureKind, said };
  }
  return { kind: "died", said: said === "" ? `(${kind})` : `(${kind}) ${said}` };
}

export const aiCliErrorCodes = [
  "cli_missing",
  "login_failed",
  "install_failed",
  "checksum_mismatch",
  "busy",
  "unsupported_platform",
  "stopped",
  "update_unavailable",
  "update_blocked",
  "unexpected",
] as const;
export type AiCliErrorCode = (typeof aiCliErrorCodes)[number];

export class AiCliError extends Error {
  override readonly name = "AiCliError";
  readonly code: AiCliErrorCode;
  readonly tool?: string;
  readonly detail: string;
  constructor(code: AiCliErrorCode, detail = "", tool?: string) {
    super(detail === "" ? code : `${code}: ${detail}`);
    this.code = code;
    this.detail = detail;
    if (tool !== undefined) this.tool = tool;
  }
}

export function isAiCliErrorLike(value: unknown): value is { code: AiCliErrorCode; tool?: unknown; detail?: unknown } {
  if (typeof value !== "object" || value === null) return false;
  const code = (value as { code?: unknown }).code;
  return typeof code === "string" && (aiCliErrorCodes as readonly string[]).includes(code);
}

export function toAiCliError(value: unknown): AiCliError {
  if (value instanceof AiCliError) return value;
  if (isAiCliErrorLike(value)) {
    const detail = typeof value.detail === "string" ? value.detail : "";
    const tool = typeof value.tool === "string" ? value.tool : undefined;
    return new AiCliError(value.code, detail, tool);
  }
  return new AiCliError("unexpected", failureMessage(value));
}

// ---------------------------------------------------------------- adapters

/** The event store over the shell's commands, refusing bad batches in the page first. */
export function commandEventStore(call: CommandCaller = callCommand): EventStorePort {
  // Every rejection, of an append or a read, reaches the studio as an error.
  const run = async <T>(command: string, args?: CommandArgs): Promise<T> => {
    try {
      return (await call(command, args)) as T;
    } catch (e) {
      throw toAppendError(e);
    }
  };
  return {
    async append(events) {
      validateBatch(events);
      if (events.length === 0) return;
      await run<unknown>("quil_events_append", { events });
    },
    load: (workId) => run<EventRecord[]>("quil_events_load", { workId }),
    loadContext: (workId, context) => run<EventRecord[]>("quil_events_load_context", { workId, context }),
    listWorkIds: () => run<string[]>("quil_work_ids"),
  };
}

export const bridgeEventStore: EventStorePort = commandEventStore();

/** The path of the shell's event database; a rejection passes through unchanged. */
export function bridgeStorePath(call: CommandCaller = callCommand): Promise<string> {
  return call("quil_store_path") as Promise<string>;
}

/** The program's version, or null when it cannot be asked (always so in a browser). */
export async function appVersion(call: CommandCaller = callCommand): Promise<string | null> {
  try {
    const v = await call("plugin:app|version");
    return typeof v === "string" ? v : null;
  } catch {
    return null;
  }
}

const STORED_ART_NAME = /^[0-9a-f]{64}$/i;

type ArtOutcomeWire = {
  ok?: unknown;
  sha256?: unknown;
  bytes?: unknown;
  kind?: unknown;
  said?: unknown;
  limit_percent?: unknown;
};

/** The image generator over the shell's art commands. */
export function commandImageGenerator(call: CommandCaller = callCommand): ImageGeneratorPort {
  return {
    async generate(request) {
      // The shell joins each reference onto its art folder; only names of
      // stored art (64 hex digits) may travel, so no path can be smuggled in.
      const refs = (request.refs ?? []).filter((r) => typeof r === "string" && STORED_ART_NAME.test(r));
      const answer = ((await call("quil_art_generate", {
        prompt: request.prompt,
        mark: request.mark,
        model: request.model ?? null,
        refs,
      })) ?? {}) as ArtOutcomeWire;
      if (answer.ok === "true") {
        return {
          ok: true,
          sha256: String(answer.sha256),
          bytes: Number(answer.bytes),
          model: request.model ?? "codex",
        };
      }
      const failure = toArtFailure(
        typeof answer.kind === "string" ? answer.kind : plainText(answer.kind),
        typeof answer.said === "string" ? answer.said : "",
      );
      const limit = answer.limit_percent;
      return { ok: false, ...failure, limitPercent: typeof limit === "number" ? limit : null };
    },
    read: async (sha256) => ((await call("quil_art_read", { sha256 })) as string | null) ?? null,
    available: async () => (await call("quil_art_available")) === true,
  };
}

export const bridgeImageGenerator: ImageGeneratorPort = commandImageGenerator();

/** The browser's image generator: art is never available, nothing is sent. */
export const unavailableImageGenerator: ImageGeneratorPort = {
  generate: async () => ({ ok: false, kind: "unavailable", said: "", limitPercent: null }),
  read: async () => null,
  available: async () => false,
};
