import { afterEach, describe, expect, it } from "vitest";
import { BRIDGE_GLOBAL, type QuillmarBridge } from "../bridge";
import { setCurrentLang } from "../texts";
import { createApp } from "./app";

const g = globalThis as { window?: unknown };

afterEach(() => {
  delete g.window;
  setCurrentLang("ja");
});

function shellWindow(answers: Record<string, unknown>) {
  const calls: string[] = [];
  const bridge: QuillmarBridge = {
    invoke: async (command) => {
      calls.push(command);
      if (!(command in answers)) throw `${command}: not answered`;
      return answers[command];
    },
    channel: () => 1,
    unchannel: () => undefined,
    __emit: () => undefined,
  };
  g.window = { [BRIDGE_GLOBAL]: bridge };
  return calls;
}

describe("createApp", () => {
  it("runs on the browser stand-ins without the shell's bridge", async () => {
    const { studio, guideChat, appUpdate } = createApp();
    expect(studio.state.getState().runtime).toBe("browser");
    await studio.init();
    expect(studio.state.getState()).toMatchObject({ storePath: null, artAvailable: false, error: null });
    await studio.decideIssue(1, { code: "panels-too-few", panels: 3 }, "accepted");
    expect(studio.state.getState().events).toHaveLength(1);
    expect(appUpdate.state.getState().mode).toBe("none");
    expect(guideChat.state.getState().messages).toEqual([]);
    await studio.requestArt("p1-2", true);
    expect(studio.state.getState().queue[0]).toMatchObject({ state: "failed", note: "unavailable" });
  });

  it("uses the shell's commands when the bridge is there", async () => {
    const calls = shellWindow({
      quil_events_load: [],
      quil_store_path: "/home/u/.local/share/app.quillmar.desktop/events.sqlite3",
      quil_art_available: true,
      quil_events_append: null,
    });
    const { studio, appUpdate } = createApp();
    expect(studio.state.getState().runtime).toBe("webkitgtk");
    expect(appUpdate.state.getState().mode).toBe("updater");
    await studio.init();
    expect(studio.state.getState()).toMatchObject({
      storePath: "/home/u/.local/share/app.quillmar.desktop/events.sqlite3",
      artAvailable: true,
    });
    await studio.decideIssue(1, { code: "panels-too-few", panels: 3 }, "accepted");
    expect(calls).toEqual(["quil_events_load", "quil_store_path", "quil_art_available", "quil_events_append"]);
  });

  it("shows a store error from the shell in the error line", async () => {
    shellWindow({ quil_store_path: "/x" });
    const { studio } = createApp();
    studio.setLang("ja");
    await studio.init();
    expect(studio.state.getState().error).toBe("記録を読めませんでした: quil_events_load: not answered");
  });
});
