// Exporting the press sheets.

import { describe, expect, it } from "vitest";
import { settle } from "./testing/harness";
import { h, s, lastMessage, stored, first, second, freshStudioEachTest } from "./testing/session";

freshStudioEachTest();

describe("exportPress", () => {
  it("records the sheet, the pages and this work's art, then says so", async () => {
    h.studio.state.update((st) => ({
      ...st,
      art: {
        [`${first.id}:p1-2:rough`]: "bb",
        [`${first.id}:p1-2:final`]: "aa",
        [`${first.id}:p1-3:final`]: "bb",
        [`${second.id}:p1-2:rough`]: "cc",
      },
    }));
    await h.studio.exportPress();
    await settle();
    const [event] = await stored();
    expect(event).toMatchObject({
      context: "press",
      type: "press_exported",
      actor: { kind: "user" },
      payload: { sheetMm: [188, 263], trimMm: [182, 257], bleedMm: 3, pages: 4, art: ["aa", "bb"] },
    });
    expect(lastMessage()).toMatchObject({
      stage: "press",
      text: "入稿用に書き出しました。渡したのは **188×263mm × 4ページ**です。",
    });
    h.studio.setLang("en");
    await h.studio.exportPress();
    expect(lastMessage().text).toBe("Exported for press: **188×263mm × 4 pages**.");
  });

  it("records an empty art list for a work without art and goes on when the store fails", async () => {
    h.store.failWith = new Error("locked");
    await h.studio.exportPress();
    await settle();
    expect(h.store.appends[0]![0]!.payload).toMatchObject({ art: [] });
    expect(lastMessage().stage).toBe("press");
    expect(s().error).toBe("記録できませんでした: locked");
  });
});

describe("printFailed", () => {
  it("shows why a print failed in the error line, in the current language, as the given text", () => {
    h.studio.printFailed("Invalid page range");
    expect(s().error).toBe("印刷できませんでした: Invalid page range");
    h.studio.setLang("en");
    h.studio.printFailed("Is a directory");
    expect(s().error).toBe("Could not print: Is a directory");
  });
});
