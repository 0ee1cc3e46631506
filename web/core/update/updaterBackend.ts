// The update backend over an updater: it remembers the release found by the
// last check and turns the download's events into a progress fraction.

import type { QuillmarBridge } from "../bridge";
import type { UpdateBackend, UpdateInfo } from "../ports";

export type { UpdateBackend, UpdateInfo };
import type { DownloadEvent } from "./updaterCalls";

export interface ReleaseHandle {
  readonly version: string;
  readonly body?: string | null;
  readonly date?: string | null;
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
}

export interface Updater {
  check(): Promise<ReleaseHandle | null>;
  relaunch(): Promise<void>;
}

export function updaterBackend(updater: Updater): UpdateBackend {
  let release: ReleaseHandle | null = null;
  return {
    mode: "updater",
    async check() {
      const found = await updater.check();
      release = found;
      if (found === null) return null;
      return { version: found.version, notes: found.body ?? null, date: found.date ?? null };
    },
    async install(onProgress) {
      if (release === null) throw new Error("no update");
      let total = 0;
      let received = 0;
      await release.downloadAndInstall((event) => {
        switch (event.event) {
          case "Started":
            total = event.data.contentLength ?? 0;
            onProgress(total !== 0 ? 0 : null);
            break;
          case "Progress":
            received += event.data.chunkLength;
            onProgress(total !== 0 ? Math.min(1, received / total) : null);
            break;
          default:
            onProgress(1);
        }
      });
    },
    relaunch: () => updater.relaunch(),
  };
}

/** How long the shell may spend on one update check. */
export const checkTimeoutMs = 20_000;

/**
 * The backend over the shell's updater and process facilities. Their calls
 * live in two small modules fetched only when first needed, so a session that
 * never checks or restarts never loads them.
 */
export function bridgeUpdaterBackend(bridge: QuillmarBridge): UpdateBackend {
  return updaterBackend({
    async check() {
      const calls = await import("./updaterCalls");
      return calls.check(bridge, { timeout: checkTimeoutMs });
    },
    async relaunch() {
      const calls = await import("./processCalls");
      await calls.relaunch(bridge);
    },
  });
}
