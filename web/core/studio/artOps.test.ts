// Asking the outside agent for a panel's art.

import { describe, expect, it } from "vitest";
import { artFailureText } from "../art";
import { appTexts } from "../texts";
import { shellRuntime } from "./app";
import { chatTexts } from "./chat";
import { rejectedJobNote } from "./studio";
import { makeStudio, settle } from "./testing/harness";
import { h, s, lastMessage, stored, first, second, sha, freshStudioEachTest, replaceStudio } from "./testing/session";

freshStudioEachTest();

describe("requestArt", () => {
  const ok = { ok: true as const, sha256: sha, bytes: 2048, model: "codex" };

  it("runs a job, records the art, reads it back and files it under the work", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    expect(s().queue).toMatchObject([{ label: "p1-2", rough: true, pageNo: 1, state: "running" }]);
    const job = s().queue[0]!;
    expect(job.mark).toBe(`quillmar-p1-2-${job.id.slice(-8)}`);
    expect(lastMessage()).toMatchObject({ text: chatTexts.artAsking.ja, stage: "rough" });
    expect(Object.keys(h.images.requests[0]!)).toEqual(["prompt", "mark"]);
    expect(h.images.requests[0]!.prompt.endsWith(`\n印: ${job.mark}`)).toBe(true);
    h.images.generations[0]!.resolve(ok);
    await settle();
    expect(h.images.reads.map((r) => r.sha256)).toEqual([sha]);
    h.images.reads[0]!.answer.resolve("data:image/png;base64,AAAA");
    await asking;
    const [event] = await stored();
    expect(event).toMatchObject({
      context: "art",
      type: "art_generated",
      actor: { kind: "ai", model: "codex" },
      payload: { pageNo: 1, label: "p1-2", rough: true, sha256: sha, bytes: 2048, mark: job.mark },
    });
    expect(s().queue[0]!.state).toBe("done");
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().artUrls).toEqual({ [sha]: "data:image/png;base64,AAAA" });
    expect(lastMessage()).toMatchObject({ model: "codex", text: chatTexts.artDone.ja, stage: "rough" });
  });

  it("sends the prompt that promptFor shows, but for the mark", async () => {
    const shown = h.studio.promptFor("p1-5", false)!;
    void h.studio.requestArt("p1-5", false);
    const sent = h.images.requests[0]!.prompt;
    const [shownBody, shownMark] = [shown.slice(0, shown.lastIndexOf("\n")), shown.slice(shown.lastIndexOf("\n") + 1)];
    expect(sent.slice(0, sent.lastIndexOf("\n"))).toBe(shownBody);
    expect(shownMark).toBe("印: <この走行の印>");
    expect(lastMessage()).toMatchObject({ text: chatTexts.artAskingFinal.ja, stage: "final" });
    expect(h.studio.promptFor("p9-9", true)).toBeNull();
  });

  it("explains a refused run, records it and ends the job failed", async () => {
    const asking = h.studio.requestArt("p1-2", false);
    h.images.generations[0]!.resolve({ ok: false, kind: "refused", said: "policy  says\nno", limitPercent: 97.4 });
    await asking;
    await settle();
    const [event] = await stored();
    expect(event).toMatchObject({
      type: "art_refused",
      actor: { kind: "ai", model: "codex" },
      payload: { pageNo: 1, label: "p1-2", rough: false, kind: "refused", said: "policy  says\nno" },
    });
    expect(s().queue[0]).toMatchObject({ state: "failed", note: "refused" });
    expect(lastMessage()).toMatchObject({
      model: "codex",
      stage: "final",
      text: artFailureText("refused", "policy  says\nno", 97.4, "ja"),
    });
  });

  it("fails the job and explains it even when the refusal cannot be stored", async () => {
    h.store.failWith = new Error("locked");
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve({ ok: false, kind: "unavailable", said: "", limitPercent: null });
    await asking;
    await settle();
    expect(s().queue[0]).toMatchObject({ state: "failed", note: "unavailable" });
    expect(lastMessage().text).toContain("scripts/run-studio.sh");
    expect(s().error).toBe("記録できませんでした: locked");
  });

  it.each([
    ["browser", artFailureText("unavailable", "", null, "en")],
    [shellRuntime, appTexts.artNeedsCodex.en],
  ])("in the %s runtime explains a run that could not start for where the user is", async (runtime, text) => {
    replaceStudio(makeStudio({ runtime, initialLang: "en" }));
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve({ ok: false, kind: "unavailable", said: "", limitPercent: null });
    await asking;
    expect(lastMessage().text).toBe(text);
  });

  it("does not show art whose record was not stored", async () => {
    h.store.failWith = new Error("locked");
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve(ok);
    await asking;
    expect(s().queue[0]).toMatchObject({ state: "failed", note: "store-failed" });
    expect(h.images.reads).toEqual([]);
    expect(s().art).toEqual({});
    expect(lastMessage().text).toBe(chatTexts.artAsking.ja);
    expect(s().error).toBe("記録できませんでした: locked");
  });

  it("ends the job failed when generate is rejected outright", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.reject("quil_art_generate: bad arguments");
    await asking;
    expect(s().queue[0]).toMatchObject({ state: "failed", note: rejectedJobNote });
    expect(s().queue.some((j) => j.state === "running")).toBe(false);
    expect(s().error).toBe("quil_art_generate: bad arguments");
    expect(s().art).toEqual({});
  });

  it("counts recorded art whose image cannot be read back as done, not failed", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.reject("quil_art_read: no such art");
    await asking;
    expect(s().queue[0]!.state).toBe("done");
    expect(s().error).toBe("quil_art_read: no such art");
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().artUrls).toEqual({});
  });

  it("files the key without a URL when the image cannot be read back", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.resolve(null);
    await asking;
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().artUrls).toEqual({});
  });

  it("files each job under the work it was asked in", async () => {
    const one = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve({ ok: false, kind: "refused", said: "", limitPercent: null });
    await one;
    await h.studio.selectWork(second.id);
    void h.studio.requestArt("p1-2", true);
    expect(s().queue.map((j) => [j.workId, j.state])).toEqual([
      [first.id, "failed"],
      [second.id, "running"],
    ]);
  });

  it("ignores a second request for a job still running; the other kind gets its own", async () => {
    void h.studio.requestArt("p1-2", true);
    void h.studio.requestArt("p1-2", true);
    void h.studio.requestArt("p1-2", false);
    expect(s().queue.map((j) => j.rough)).toEqual([true, false]);
    expect(h.images.requests).toHaveLength(2);
    expect(s().messages).toHaveLength(4);
  });

  it("names a panel that is not in the work and queues nothing", async () => {
    await h.studio.requestArt("p9-9", true);
    expect(s().error).toBe("そのコマが見つかりません: p9-9");
    expect(s().queue).toEqual([]);
  });

  it("keeps the failed job beside its successful retry", async () => {
    const one = h.studio.requestArt("p1-2", true);
    h.images.generations[0]!.resolve({ ok: false, kind: "no-tool", said: "", limitPercent: null });
    await one;
    const two = h.studio.requestArt("p1-2", true);
    h.images.generations[1]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.resolve("data:x");
    await two;
    expect(s().queue.map((j) => j.state)).toEqual(["failed", "done"]);
  });

  it("keeps its own work when another was chosen while the agent ran", async () => {
    const asking = h.studio.requestArt("p1-2", true);
    await h.studio.selectWork(second.id);
    h.images.generations[0]!.resolve(ok);
    await settle();
    h.images.reads[0]!.answer.resolve("data:x");
    await asking;
    expect((await stored(first.id)).map((e) => e.type)).toEqual(["art_generated"]);
    expect(s().events).toEqual([]);
    expect(s().art).toEqual({ [`${first.id}:p1-2:rough`]: sha });
    expect(s().nemu).toBe(second);
  });
});
