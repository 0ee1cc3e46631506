import { act, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { describe, expect, it, vi } from "vitest";
import type { BridgeRequest } from "../../core/bridge";
import { deferred, type Deferred } from "../../core/testing/deferred";
import { fakeWindow, runShellBridge, shellBridge } from "../../core/testing/fakeShell";
import { bridgeUpdaterBackend, createAppUpdate, type AppUpdateState } from "../../core/update";
import { LocaleProvider } from "../kit";
import { LiveUpdateBanner } from "./LiveUpdateBanner";
import { UpdateBanner } from "./UpdateBanner";

const idle: AppUpdateState = {
  mode: "updater",
  version: "0.1.2",
  checking: false,
  available: null,
  installing: false,
  progress: null,
  installed: false,
  error: null,
  lastCheckedAt: null,
};
const found = { ...idle, available: { version: "0.1.3", notes: null, date: null } };
const failed = (kind: "check" | "install") => ({
  ...found,
  error: { kind, code: "checksum_mismatch" as const, detail: "署名が合わない" },
});

type Shown = { text: string; button: string; disabled: boolean } | null;

const table: [string, AppUpdateState, Shown, Shown][] = [
  ["no release found", idle, null, null],
  ["the browser", { ...idle, mode: "none" }, null, null],
  [
    "a release found",
    found,
    { text: "新しい版 0.1.3 があります。", button: "更新して再起動", disabled: false },
    { text: "Version 0.1.3 is available.", button: "Update and restart", disabled: false },
  ],
  [
    "a later check running",
    { ...found, checking: true },
    { text: "新しい版 0.1.3 があります。", button: "更新して再起動", disabled: true },
    { text: "Version 0.1.3 is available.", button: "Update and restart", disabled: true },
  ],
  [
    "installing, no size reported",
    { ...found, installing: true },
    { text: "新しい版 0.1.3 があります。", button: "ダウンロード中…", disabled: true },
    { text: "Version 0.1.3 is available.", button: "Downloading…", disabled: true },
  ],
  [
    "installing at 0.456",
    { ...found, installing: true, progress: 0.456 },
    { text: "新しい版 0.1.3 があります。", button: "ダウンロード中…（46%）", disabled: true },
    { text: "Version 0.1.3 is available.", button: "Downloading… (46%)", disabled: true },
  ],
  [
    "installing, download ended",
    { ...found, installing: true, progress: 1 },
    { text: "新しい版 0.1.3 があります。", button: "ダウンロード中…（100%）", disabled: true },
    { text: "Version 0.1.3 is available.", button: "Downloading… (100%)", disabled: true },
  ],
  ["installed", { ...found, installing: true, progress: 1, installed: true }, null, null],
  [
    "install failed",
    failed("install"),
    {
      text: "新しい版 0.1.3 があります。 更新に失敗しました: 署名が合わない",
      button: "更新して再起動",
      disabled: false,
    },
    {
      text: "Version 0.1.3 is available. The update failed: 署名が合わない",
      button: "Update and restart",
      disabled: false,
    },
  ],
  [
    "a failed check",
    failed("check"),
    { text: "新しい版 0.1.3 があります。", button: "更新して再起動", disabled: false },
    { text: "Version 0.1.3 is available.", button: "Update and restart", disabled: false },
  ],
  [
    "a release without a version",
    { ...idle, available: { version: "", notes: null, date: null } },
    { text: "新しい版  があります。", button: "更新して再起動", disabled: false },
    { text: "Version  is available.", button: "Update and restart", disabled: false },
  ],
];

function shown(): Shown {
  const banner = document.querySelector(".qz-update-banner");
  if (banner === null) return null;
  const button = banner.querySelector("button")!;
  return {
    text: banner.querySelector(".qz-update-banner-text")!.textContent!,
    button: button.textContent!,
    disabled: button.disabled,
  };
}

describe("UpdateBanner", () => {
  it.each(table)("%s", (_, state, ja, en) => {
    for (const [locale, expected] of [
      ["ja", ja],
      ["en", en],
    ] as const) {
      const { unmount } = render(
        <LocaleProvider locale={locale}>
          <UpdateBanner state={state} onInstall={() => undefined} />
        </LocaleProvider>,
      );
      expect(shown(), locale).toEqual(expected);
      unmount();
    }
  });

  it("calls onInstall when its button is pressed", () => {
    const onInstall = vi.fn();
    render(<UpdateBanner state={found} onInstall={onInstall} />);
    fireEvent.click(screen.getByRole("button"));
    expect(onInstall).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("status").className).toBe("qz-update-banner");
  });
});

/** The shell's updater behind its injected bridge script; downloads wait for the test. */
function fakeUpdaterShell(answers: { version: string | null }) {
  const win = fakeWindow((message) => {
    const { command, args } = message as BridgeRequest & { args: Record<string, unknown> };
    switch (command) {
      case "plugin:updater|check":
        return Promise.resolve({
          ok:
            answers.version === null
              ? null
              : { rid: 7, currentVersion: "0.1.2", version: answers.version, date: null, body: null, rawJson: {} },
        });
      case "plugin:updater|download_and_install": {
        const channel = args["onEvent"] as number;
        const done = deferred<unknown>();
        downloads.push({ channel, done });
        return done.promise;
      }
      case "plugin:process|restart":
        restarts += 1;
        return Promise.resolve({ ok: null });
      default:
        return Promise.resolve({ err: `${command} not allowed` });
    }
  });
  const downloads: { channel: number; done: Deferred<unknown> }[] = [];
  let restarts = 0;
  runShellBridge(win);
  const bridge = shellBridge(win);
  return { bridge, downloads, restarts: () => restarts };
}

describe("the banner on the update state, through the shell's bridge", () => {
  it("offers the release found at start, shows the download's progress and a failure, and installs", async () => {
    const shell = fakeUpdaterShell({ version: "0.1.3" });
    const update = createAppUpdate({ backend: bridgeUpdaterBackend(shell.bridge) });
    render(<LiveUpdateBanner appUpdate={update} />);
    expect(shown()).toBeNull();
    const stop = update.start();
    await waitFor(() => expect(shown()?.text).toBe("新しい版 0.1.3 があります。"));

    fireEvent.click(screen.getByRole("button", { name: "更新して再起動" }));
    await waitFor(() => expect(shown()).toMatchObject({ button: "ダウンロード中…", disabled: true }));
    const first = shell.downloads[0]!;
    act(() => {
      shell.bridge.__emit(first.channel, 0, { event: "Started", data: { contentLength: 1000 } });
      shell.bridge.__emit(first.channel, 1, { event: "Progress", data: { chunkLength: 456 } });
    });
    expect(shown()?.button).toBe("ダウンロード中…（46%）");
    await act(async () => first.done.resolve({ err: "署名が合わない" }));
    await waitFor(() =>
      expect(shown()).toEqual({
        text: "新しい版 0.1.3 があります。 更新に失敗しました: 署名が合わない",
        button: "更新して再起動",
        disabled: false,
      }),
    );

    fireEvent.click(screen.getByRole("button", { name: "更新して再起動" }));
    await waitFor(() => expect(shell.downloads).toHaveLength(2));
    const second = shell.downloads[1]!;
    expect(shown()?.text).toBe("新しい版 0.1.3 があります。");
    await act(async () => second.done.resolve({ ok: null }));
    await waitFor(() => expect(shell.restarts()).toBe(1));
    expect(shown()).toBeNull();
    stop();
  });

  it("shows nothing when the shell has no newer release", async () => {
    const shell = fakeUpdaterShell({ version: null });
    const update = createAppUpdate({ backend: bridgeUpdaterBackend(shell.bridge) });
    render(<LiveUpdateBanner appUpdate={update} />);
    const stop = update.start();
    await waitFor(() => expect(update.state.getState().lastCheckedAt).not.toBeNull());
    expect(shown()).toBeNull();
    stop();
  });
});
