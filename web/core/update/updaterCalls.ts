// The shell's updater facility, loaded on demand the first time the page
// checks for an update. A release the shell found is held by the shell as a
// resource; the page refers to it by its resource id.

import type { QuillmarBridge } from "../bridge";
import { openOrderedChannel } from "./orderedChannel";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface CheckOptions {
  /** How long the shell may take to ask the release server, in ms. */
  timeout?: number;
}

/** What the shell answers to a check that found a release. */
export interface ReleaseDescription {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson: Record<string, unknown>;
}

type Invoker = Pick<QuillmarBridge, "invoke" | "channel" | "unchannel">;

/** A release found by a check; a shell resource named by `rid`. */
export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;
  readonly #bridge: Invoker;

  constructor(bridge: Invoker, release: ReleaseDescription) {
    this.#bridge = bridge;
    this.rid = release.rid;
    this.currentVersion = release.currentVersion;
    this.version = release.version;
    this.date = release.date ?? null;
    this.body = release.body ?? null;
    this.rawJson = release.rawJson;
  }

  /** Downloads the release and starts its installer, reporting events in order. */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    await this.#withChannel(onEvent, (channel) =>
      this.#bridge.invoke("plugin:updater|download_and_install", { onEvent: channel, rid: this.rid }),
    );
  }

  /** Downloads the release only; yields the resource id of the downloaded bytes. */
  async download(onEvent?: (event: DownloadEvent) => void): Promise<number> {
    return (await this.#withChannel(onEvent, (channel) =>
      this.#bridge.invoke("plugin:updater|download", { onEvent: channel, rid: this.rid }),
    )) as number;
  }

  /** Installs bytes fetched earlier by `download`. */
  async install(bytesRid: number): Promise<void> {
    await this.#bridge.invoke("plugin:updater|install", { updateRid: this.rid, bytesRid });
  }

  /** Lets the shell drop the release resource. */
  async close(): Promise<void> {
    await this.#bridge.invoke("plugin:resources|close", { rid: this.rid });
  }

  async #withChannel(
    onEvent: ((event: DownloadEvent) => void) | undefined,
    run: (channel: number) => Promise<unknown>,
  ): Promise<unknown> {
    const channel = openOrderedChannel(this.#bridge, (message) => onEvent?.(message as DownloadEvent));
    try {
      return await run(channel.id);
    } finally {
      channel.close();
    }
  }
}

/** Asks the shell for a newer release; null when there is none. */
export async function check(bridge: Invoker, options: CheckOptions = {}): Promise<Update | null> {
  const args: Record<string, unknown> = {};
  if (options.timeout !== undefined) args.timeout = options.timeout;
  const answer = (await bridge.invoke("plugin:updater|check", args)) as ReleaseDescription | null;
  return answer === null || answer === undefined ? null : new Update(bridge, answer);
}
