import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChannelListener, QuillmarBridge } from "../bridge";
import { deferred } from "../testing/deferred";
import { createAppUpdate, type AppUpdateState } from "./appUpdate";
import { openOrderedChannel } from "./orderedChannel";
import {
  bridgeUpdaterBackend,
  updaterBackend,
  type ReleaseHandle,
  type UpdateBackend,
  type UpdateInfo,
} from "./updaterBackend";
import type { DownloadEvent } from "./updaterCalls";

const release: UpdateInfo = { version: "0.2.0", notes: "fixes", date: "2026-12-01T00:00:00Z" };

function fakeBackend(overrides: Partial<UpdateBackend> = {}): UpdateBackend & { checks: number } {
  const b = {
    mode: "updater" as const,
    checks: 0,
    check: vi.fn(async () => {
      b.checks += 1;
      return release;
    }),
    install: vi.fn(async () => undefined),
    relaunch: vi.fn(async () => undefined),
    ...overrides,
  };
  return b;
}

function handle(events: DownloadEvent[]): ReleaseHandle {
  return {
    version: "0.2.0",
    body: null,
    date: null,
    downloadAndInstall: async (onEvent) => events.forEach(onEvent),
  };
}

async function progressOf(events: DownloadEvent[]): Promise<(number | null)[]> {
  const backend = updaterBackend({ check: async () => handle(events), relaunch: async () => undefined });
  await backend.check();
  const seen: (number | null)[] = [];
  await backend.install((p) => seen.push(p));
  return seen;
}

describe("updaterBackend", () => {
  it("reports 0, 0.4, 0.8, 1 and 1 for chunks of 400 of 1,000 bytes", async () => {
    expect(
      await progressOf([
        { event: "Started", data: { contentLength: 1000 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Progress", data: { chunkLength: 400 } },
        { event: "Finished" },
      ]),
    ).toEqual([0, 0.4, 0.8, 1, 1]);
  });

  it("reports null per chunk without a size, and 1 at the end", async () => {
    expect(
      await progressOf([
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 10 } },
        { event: "Progress", data: { chunkLength: 10 } },
        { event: "Finished" },
      ]),
    ).toEqual([null, null, null, 1]);
  });

  it("describes the release found and forgets it when a later check finds none", async () => {
    let next: ReleaseHandle | null = { ...handle([]), body: "notes", date: "d" };
    const backend = updaterBackend({ check: async () => next, relaunch: async () => undefined });
    expect(await backend.check()).toEqual({ version: "0.2.0", notes: "notes", date: "d" });
    next = null;
    expect(await backend.check()).toBeNull();
    await expect(backend.install(() => undefined)).rejects.toThrow("no update");
  });

  it("fails an install before any check with no update", async () => {
    const backend = updaterBackend({ check: async () => null, relaunch: async () => undefined });
    await expect(backend.install(() => undefined)).rejects.toThrow("no update");
  });
});

describe("openOrderedChannel", () => {
  it("delivers in the shell's numbering, holding back early messages", () => {
    let emit: ChannelListener = () => undefined;
    const bridge = {
      channel: (l: ChannelListener) => ((emit = l), 7),
      unchannel: vi.fn(),
    };
    const got: unknown[] = [];
    const channel = openOrderedChannel(bridge, (m) => got.push(m));
    expect(channel.id).toBe(7);
    emit("c", 2);
    emit("b", 1);
    expect(got).toEqual([]);
    emit("a", 0);
    expect(got).toEqual(["a", "b", "c"]);
    emit("b again", 1);
    emit("e", 4);
    emit("e again", 4);
    emit("d", 3);
    expect(got).toEqual(["a", "b", "c", "d", "e"]);
    channel.close();
    expect(bridge.unchannel).toHaveBeenCalledWith(7);
  });
});

describe("bridgeUpdaterBackend", () => {
  function fakeBridge(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
    const listeners = new Map<number, ChannelListener>();
    const calls: [string, Record<string, unknown> | undefined][] = [];
    let nextId = 1;
    const bridge: QuillmarBridge = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        const answer = answers[command];
        if (!answer) throw `${command} not allowed`;
        return answer(args ?? {});
      },
      channel: (l) => {
        listeners.set(nextId, l);
        return nextId++;
      },
      unchannel: (id) => void listeners.delete(id),
      __emit: (id, index, message) => listeners.get(id)?.(message, index),
    };
    return { bridge, calls, listeners };
  }

  it("checks with a 20 s time-out, installs over an ordered channel and restarts", async () => {
    const { bridge, calls, listeners } = fakeBridge({
      "plugin:updater|check": () => ({
        rid: 42,
        currentVersion: "0.1.2",
        version: "0.2.0",
        date: null,
        body: "notes",
        rawJson: {},
      }),
      "plugin:updater|download_and_install": (args) => {
        const id = args.onEvent as number;
        // The shell's emits arrive out of order.
        bridge.__emit(id, 1, { event: "Progress", data: { chunkLength: 500 } });
        bridge.__emit(id, 0, { event: "Started", data: { contentLength: 1000 } });
        bridge.__emit(id, 3, { event: "Finished" });
        bridge.__emit(id, 2, { event: "Progress", data: { chunkLength: 500 } });
        return null;
      },
      "plugin:process|restart": () => null,
    });
    const backend = bridgeUpdaterBackend(bridge);
    expect(backend.mode).toBe("updater");
    expect(await backend.check()).toEqual({ version: "0.2.0", notes: "notes", date: null });
    expect(calls[0]).toEqual(["plugin:updater|check", { timeout: 20000 }]);

    const seen: (number | null)[] = [];
    await backend.install((p) => seen.push(p));
    expect(seen).toEqual([0, 0.5, 1, 1]);
    const [command, args] = calls[1]!;
    expect(command).toBe("plugin:updater|download_and_install");
    expect(Object.keys(args!)).toEqual(["onEvent", "rid"]);
    expect(args!.rid).toBe(42);
    expect(listeners.size).toBe(0);

    await backend.relaunch();
    expect(calls[2]?.[0]).toBe("plugin:process|restart");
  });

  it("yields null when the shell knows no newer release and passes rejections on", async () => {
    const { bridge } = fakeBridge({ "plugin:updater|check": () => null });
    const backend = bridgeUpdaterBackend(bridge);
    expect(await backend.check()).toBeNull();
    await expect(backend.relaunch()).rejects.toBe("plugin:process|restart not allowed");
  });
});

describe("createAppUpdate", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-12-14T10:00:00.123Z"));
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  /** Every field of a state that has found, installed and failed nothing. */
  const idle = {
    version: null,
    checking: false,
    available: null,
    installing: false,
    progress: null,
    installed: false,
    error: null,
    lastCheckedAt: null,
  } satisfies Omit<AppUpdateState, "mode">;

  it("in the browser only asks for the version and sets no timer", async () => {
    const update = createAppUpdate({ backend: null, version: async () => null });
    expect(update.state.getState().mode).toBe("none");
    const stop = update.start();
    await vi.advanceTimersByTimeAsync(3 * 86_400_000);
    expect(vi.getTimerCount()).toBe(0);
    expect(update.state.getState()).toEqual({ mode: "none", ...idle });
    stop();
    await update.check(true);
    expect(update.state.getState()).toEqual({ mode: "none", ...idle });
  });

  it("shows nothing and asks nothing until started", async () => {
    const backend = fakeBackend();
    const version = vi.fn(async () => "0.1.2");
    const update = createAppUpdate({ backend, version });
    await vi.advanceTimersByTimeAsync(3 * 86_400_000);
    expect(update.state.getState()).toEqual({ mode: "updater", ...idle });
    expect(backend.checks).toBe(0);
    expect(version).not.toHaveBeenCalled();
  });

  it("checks at once, then on every tick, until stopped", async () => {
    const backend = fakeBackend();
    const update = createAppUpdate({ backend, version: async () => "0.1.2", intervalMs: 1000 });
    const stop = update.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.checks).toBe(1);
    expect(update.state.getState()).toMatchObject({
      version: "0.1.2",
      available: release,
      checking: false,
      lastCheckedAt: "2026-12-14T10:00:00.123Z",
    });
    await vi.advanceTimersByTimeAsync(2500);
    expect(backend.checks).toBe(3);
    stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(backend.checks).toBe(3);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("uses a daily timer by default", async () => {
    const backend = fakeBackend();
    const stop = createAppUpdate({ backend }).start();
    await vi.advanceTimersByTimeAsync(86_400_000 - 1);
    expect(backend.checks).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(backend.checks).toBe(2);
    stop();
  });

  it("keeps background check failures silent and the earlier offer in place", async () => {
    let fail = false;
    const backend = fakeBackend({
      check: async () => {
        if (fail) throw "network down";
        return release;
      },
    });
    const update = createAppUpdate({ backend, intervalMs: 1000 });
    const stop = update.start();
    await vi.advanceTimersByTimeAsync(0);
    const checkedAt = update.state.getState().lastCheckedAt;
    fail = true;
    vi.setSystemTime(new Date("2026-12-15T00:00:00.000Z"));
    await vi.advanceTimersByTimeAsync(3000);
    expect(update.state.getState()).toMatchObject({
      error: null,
      checking: false,
      available: release,
      lastCheckedAt: checkedAt,
    });
    stop();
  });

  it("never records a check time when every check fails", async () => {
    const backend = fakeBackend({ check: async () => Promise.reject(new Error("offline")) });
    const update = createAppUpdate({ backend, intervalMs: 1000 });
    const stop = update.start();
    await vi.advanceTimersByTimeAsync(5000);
    expect(update.state.getState()).toMatchObject({ error: null, lastCheckedAt: null, available: null });
    stop();
  });

  it("shows a manual check failure as an unexpected check error", async () => {
    const update = createAppUpdate({ backend: fakeBackend({ check: async () => Promise.reject("timed out") }) });
    await update.check(true);
    expect(update.state.getState().error).toEqual({ kind: "check", code: "unexpected", detail: "timed out" });
    // The next check, silent or not, clears it first.
    await update.check(false);
    expect(update.state.getState().error).toBeNull();
  });

  it("removes the offer when a later check finds nothing", async () => {
    let found: UpdateInfo | null = release;
    const update = createAppUpdate({ backend: fakeBackend({ check: async () => found }) });
    await update.check();
    expect(update.state.getState().available).toEqual(release);
    found = null;
    await update.check();
    expect(update.state.getState().available).toBeNull();
  });

  it("ignores a check while one is running", async () => {
    const gate = deferred<UpdateInfo | null>();
    const check = vi.fn(() => gate.promise);
    const update = createAppUpdate({ backend: fakeBackend({ check }) });
    const first = update.check();
    await update.check();
    expect(check).toHaveBeenCalledTimes(1);
    expect(update.state.getState().checking).toBe(true);
    gate.resolve(null);
    await first;
    expect(update.state.getState().checking).toBe(false);
  });

  it("installs with progress, then restarts", async () => {
    const steps: string[] = [];
    const seen: (number | null)[] = [];
    const backend = fakeBackend({
      install: async (onProgress) => {
        onProgress(null);
        onProgress(0.5);
        onProgress(1);
        steps.push("install");
      },
      relaunch: async () => void steps.push("relaunch"),
    });
    const update = createAppUpdate({ backend });
    update.state.subscribe((s) => seen.push(s.progress));
    await update.check();
    await update.install();
    expect(steps).toEqual(["install", "relaunch"]);
    expect(seen).toContain(0.5);
    expect(update.state.getState()).toMatchObject({ installing: true, installed: true, progress: 1, error: null });
  });

  it("shows the download's progress in the state, chunk by chunk", async () => {
    const events: DownloadEvent[] = [
      { event: "Started", data: { contentLength: 1000 } },
      { event: "Progress", data: { chunkLength: 400 } },
      { event: "Progress", data: { chunkLength: 400 } },
      { event: "Progress", data: { chunkLength: 400 } },
      { event: "Finished" },
    ];
    const relaunch = vi.fn(async () => undefined);
    const backend = updaterBackend({ check: async () => handle(events), relaunch });
    const update = createAppUpdate({ backend, intervalMs: 1000 });
    const stop = update.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(update.state.getState().available).toEqual({ version: "0.2.0", notes: null, date: null });
    const seen: (number | null)[] = [];
    update.state.subscribe((st) => seen.push(st.progress));
    await update.install();
    expect(seen).toEqual([null, 0, 0.4, 0.8, 1, 1, 1]);
    expect(relaunch).toHaveBeenCalledTimes(1);
    // Ticks while installing do nothing.
    await vi.advanceTimersByTimeAsync(5000);
    expect(update.state.getState()).toMatchObject({ installing: true, installed: true, checking: false });
    stop();
  });

  it("does nothing without an offer or while installing", async () => {
    const gate = deferred<void>();
    const install = vi.fn(() => gate.promise);
    const update = createAppUpdate({ backend: fakeBackend({ install }) });
    await update.install();
    expect(install).not.toHaveBeenCalled();
    await update.check();
    const first = update.install();
    await update.install();
    expect(install).toHaveBeenCalledTimes(1);
    // A check is refused while installing.
    await update.check();
    expect(update.state.getState().checking).toBe(false);
    gate.resolve();
    await first;
  });

  it("shows a failed install and lets the user try again", async () => {
    let attempt = 0;
    const backend = fakeBackend({
      install: async () => {
        attempt += 1;
        if (attempt === 1) throw new Error("signature mismatch");
      },
    });
    const update = createAppUpdate({ backend });
    await update.check();
    await update.install();
    expect(update.state.getState()).toMatchObject({
      installing: false,
      installed: false,
      error: { kind: "install", code: "unexpected", detail: "signature mismatch" },
    });
    await update.install();
    expect(update.state.getState()).toMatchObject({ installing: true, installed: true, error: null });
  });

  it("keeps installed when only the restart fails", async () => {
    const update = createAppUpdate({ backend: fakeBackend({ relaunch: async () => Promise.reject("denied") }) });
    await update.check();
    await update.install();
    expect(update.state.getState()).toMatchObject({
      installing: false,
      installed: true,
      error: { kind: "install", code: "unexpected", detail: "denied" },
    });
  });

  it("ignores a version request that fails", async () => {
    const update = createAppUpdate({ backend: null, version: () => Promise.reject(new Error("x")) });
    update.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(update.state.getState().version).toBeNull();
  });
});
