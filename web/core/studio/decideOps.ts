// Deciding a check issue: recorded once per work visit, even when the button
// is pressed again before the first record is stored.

import type { Issue } from "../check";
import type { EventRecord } from "../events";
import { chatText } from "./chat";
import type { StudioContext } from "./context";
import { decisionKey, issueDecided, type Decision } from "./decisions";

export function decideOperations(ctx: StudioContext) {
  // Keys whose record is requested but not yet stored, per work.
  const pending = new Set<string>();

  async function decideIssue(pageNo: number, issue: Issue, decision: Decision, why?: string): Promise<void> {
    const s = ctx.read();
    const key = decisionKey(pageNo, issue);
    const pendingKey = `${s.nemu.id}\n${key}`;
    if (s.decided[key] !== undefined || pending.has(pendingKey)) return;
    const visit = ctx.visit();
    pending.add(pendingKey);
    let stored: EventRecord | null;
    try {
      stored = await ctx.appendEvent({ ...issueDecided(pageNo, issue, decision, why), workId: s.nemu.id });
    } finally {
      pending.delete(pendingKey);
    }
    // A decision stored after the user left the work changes nothing on screen.
    if (stored === null || ctx.visit() !== visit) return;
    ctx.postChat(
      { me: false, text: chatText(decision === "accepted" ? "issueAccepted" : "issueDismissed"), stage: "check" },
      { decided: { ...ctx.read().decided, [key]: decision } },
    );
  }

  return { decideIssue };
}
