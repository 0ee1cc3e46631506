// Accepting and dismissing the checker's issues.

import { describe, expect, it } from "vitest";
import { chatTexts } from "./chat";
import { settle } from "./testing/harness";
import { h, s, lastMessage, stored, first, second, tooShort, pageWide, freshStudioEachTest } from "./testing/session";

freshStudioEachTest();

describe("decideIssue", () => {
  it("records the decision once, marks it decided and says so", async () => {
    h.studio.state.update((st) => ({ ...st, error: "an earlier failure" }));
    await h.studio.decideIssue(1, tooShort, "accepted");
    await h.studio.decideIssue(1, tooShort, "dismissed", "no");
    const events = await stored();
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject({
      workId: first.id,
      context: "check",
      type: "issue_accepted",
      schemaVersion: 1,
      actor: { kind: "user" },
      payload: { pageNo: 1, code: "panel-too-short", panels: ["p1-3"] },
    });
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
    expect(s().events).toEqual(events);
    expect(s().error).toBeNull();
    expect(lastMessage()).toMatchObject({ me: false, text: chatTexts.issueAccepted.ja, stage: "check" });
    expect(s().messages).toHaveLength(3);
  });

  it("records a dismissal with its reason as given", async () => {
    await h.studio.decideIssue(2, pageWide, "dismissed", "  わざと ");
    expect((await stored())[0]!.payload).toEqual({ pageNo: 2, code: "panels-too-few", why: "  わざと " });
    expect(s().decided).toEqual({ "2:panels-too-few:": "dismissed" });
    expect(lastMessage().text).toBe(chatTexts.issueDismissed.ja);
  });

  it("appends once when asked twice before the first record is stored", async () => {
    h.store.hold = true;
    const one = h.studio.decideIssue(1, tooShort, "accepted");
    const two = h.studio.decideIssue(1, tooShort, "dismissed");
    await two;
    expect(h.store.appends).toHaveLength(1);
    h.store.release();
    await one;
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
    expect(s().messages).toHaveLength(3);
  });

  it("frees the key again when the append fails", async () => {
    h.store.hold = true;
    const one = h.studio.decideIssue(1, tooShort, "accepted");
    await settle();
    h.store.failHeld(new Error("disk full"));
    await one;
    expect(s().error).toBe("記録できませんでした: disk full");
    expect(s().decided).toEqual({});
    expect(s().messages).toHaveLength(2);
    h.store.hold = false;
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
    expect(s().error).toBeNull();
  });

  it("changes nothing in the work on screen when stored after a switch", async () => {
    h.store.hold = true;
    const deciding = h.studio.decideIssue(1, tooShort, "accepted");
    const switching = h.studio.selectWork(second.id);
    h.store.release(0); // the decision's append
    await deciding;
    expect(s().nemu).toBe(second);
    expect(s().decided).toEqual({});
    expect(s().events).toEqual([]);
    expect(s().messages).toHaveLength(2);
    h.store.release(0);
    await switching;
    expect(s().events).toEqual([]);
    expect(await stored(first.id)).toHaveLength(1);
    // The other work's same issue is its own decision.
    h.store.hold = false;
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(s().decided).toEqual({ "1:panel-too-short:p1-3": "accepted" });
  });

  it("makes every issue decidable again after coming back to a work", async () => {
    await h.studio.decideIssue(1, tooShort, "accepted");
    await h.studio.selectWork(second.id);
    await h.studio.selectWork(first.id);
    expect(s().decided).toEqual({});
    expect(s().events).toHaveLength(1);
    await h.studio.decideIssue(1, tooShort, "accepted");
    expect(await stored()).toHaveLength(2);
  });
});
