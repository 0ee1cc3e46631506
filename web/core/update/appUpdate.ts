// The page's update state: asks for the program's version, looks for a newer
// release at start and every day after, and installs it on request. Failed
// background checks stay silent; a failed install is shown.

import { createPlainStore, toAiCliError, type AiCliErrorCode, type ObservableStore, type StoreFactory } from "../ports";
import type { UpdateBackend, UpdateInfo } from "./updaterBackend";

/**
 * Why a check or an install failed. The codes are the shared error kit's
 * (`AiCliError`, named after its first user, the agent); every failure that
 * reaches the update state reads as "unexpected" with its text as the detail.
 */
export type UpdateErrorCode = AiCliErrorCode;

export type UpdateError = { kind: "check" | "install"; code: UpdateErrorCode; detail: string };

export interface AppUpdateState {
  readonly mode: "updater" | "none";
  readonly version: string | null;
  readonly checking: boolean;
  readonly available: UpdateInfo | null;
  readonly installing: boolean;
  readonly progress: number | null;
  readonly installed: boolean;
  readonly error: UpdateError | null;
  readonly lastCheckedAt: string | null;
}

export interface AppUpdateOptions {
  backend: UpdateBackend | null;
  version?: () => Promise<string | null>;
  createStore?: StoreFactory;
  /** Milliseconds since the epoch. */
  now?: () => number;
  intervalMs?: number;
}

export interface AppUpdate {
  readonly state: ObservableStore<AppUpdateState>;
  check(manual?: boolean): Promise<void>;
  install(): Promise<void>;
  /** Starts the version request, the first check and the daily timer; returns the stop function. */
  start(): () => void;
}

export const dayMs = 86_400_000;

function updateError(kind: UpdateError["kind"], failure: unknown): UpdateError {
  const e = toAiCliError(failure);
  return { kind, code: e.code, detail: e.detail };
}

export function createAppUpdate(options: AppUpdateOptions): AppUpdate {
  const backend = options.backend;
  const createStore = options.createStore ?? createPlainStore;
  const now = options.now ?? Date.now;
  const intervalMs = options.intervalMs ?? dayMs;
  const state = createStore<AppUpdateState>({
    mode: backend?.mode ?? "none",
    version: null,
    checking: false,
    available: null,
    installing: false,
    progress: null,
    installed: false,
    error: null,
    lastCheckedAt: null,
  });
  const merge = (changes: Partial<AppUpdateState>) => state.update((s) => ({ ...s, ...changes }));

  async function check(manual = false): Promise<void> {
    const s = state.getState();
    if (backend === null || s.checking || s.installing) return;
    merge({ checking: true, error: null });
    try {
      const found = await backend.check();
      merge({ checking: false, available: found, lastCheckedAt: new Date(now()).toISOString() });
    } catch (failure) {
      merge({ checking: false, error: manual ? updateError("check", failure) : null });
    }
  }

  async function install(): Promise<void> {
    const s = state.getState();
    if (backend === null || s.available === null || s.installing) return;
    merge({ installing: true, progress: null, error: null });
    try {
      await backend.install((progress) =>
        state.update((current) => (current.installing ? { ...current, progress } : current)),
      );
      merge({ installed: true });
      await backend.relaunch();
    } catch (failure) {
      merge({ installing: false, error: updateError("install", failure) });
    }
  }

  function start(): () => void {
    const version = options.version;
    if (version) {
      Promise.resolve()
        .then(version)
        .then(
          (v) => merge({ version: v }),
          () => undefined,
        );
    }
    if (backend === null) return () => undefined;
    void check(false);
    const timer = setInterval(() => void check(false), intervalMs);
    return () => clearInterval(timer);
  }

  return { state, check, install, start };
}

/** The banner shows while a release is found and not yet installed. */
export function shouldShowUpdate(state: Pick<AppUpdateState, "available" | "installed">): boolean {
  return state.available !== null && !state.installed;
}
