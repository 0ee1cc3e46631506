// Talking to the studio: a line is answered by the first keyword route it
// matches; the redo route records a rejection and its redraw, and taking a
// proposal's first act records the split it offers.

import type { EventRecord } from "../events";
import { fillText } from "../texts";
import { chatText, matchRoute, proposalPanelCount, revisedProposal, shareAnswer, type NewStudioMessage } from "./chat";
import type { StudioContext } from "./context";
import { artRegenerated, pageDivided, panelRejected } from "./decisions";
import { selectedPanelOf, type StudioState } from "./state";

export function chatOperations(ctx: StudioContext) {
  // Proposals whose first act is being recorded.
  const pendingTakes = new Set<string>();

  const reply = (message: Omit<NewStudioMessage, "me">, changes: Partial<StudioState> = {}) =>
    ctx.postChat({ me: false, ...message }, changes);

  async function say(line: string): Promise<void> {
    const trimmed = line.trim();
    if (trimmed === "") return;
    const s = ctx.read();
    const panel = selectedPanelOf(s.nemu, s.panel);
    // The line shows in the chat pane, so a line said while the pane is hidden
    // (a hand-over from the guide) opens it.
    ctx.postChat({ me: true, text: panel ? `［${panel.label}］${trimmed}` : trimmed }, { chat: true });
    await routeChat(trimmed);
  }

  async function routeChat(line: string): Promise<void> {
    switch (matchRoute(line)) {
      case "check":
        return reply({ text: chatText("checked"), gauges: true, flags: true, stage: "check" }, { stage: "check" });
      case "redo":
        return redo(line);
      case "letter":
        return reply({ text: chatText("letterShown"), stage: "letter" }, { stage: "letter" });
      case "press":
        return reply({ text: chatText("pressShown"), stage: "press" }, { stage: "press" });
      case "share": {
        const { events } = ctx.read();
        const user = events.filter((e) => e.actor.kind === "user").length;
        return reply({ text: shareAnswer(user, events.length - user) });
      }
      case "art":
        return reply({ text: chatText("notYet"), stage: "rough" }, { stage: "rough" });
      case "fallback":
        return reply({ text: chatText("fallback") });
    }
  }

  async function redo(reason: string): Promise<void> {
    const s = ctx.read();
    const target = s.panel ?? s.nemu.pages[0]?.panels.at(-1)?.id ?? null;
    if (target === null) {
      ctx.showError(fillText("noPanelToRedo", {}));
      return;
    }
    const rejection = await ctx.appendEvent({ ...panelRejected(target, reason), workId: s.nemu.id });
    if (rejection === null) return;
    // The redraw is recorded without waiting; the reply follows regardless.
    void ctx.appendEvent(artRegenerated(rejection));
    reply({ model: "gpt-5-codex", text: chatText("rejected"), stage: "final" }, { stage: "final" });
  }

  async function take(messageId: string, act: string): Promise<void> {
    const message = ctx.read().messages.find((m) => m.id === messageId);
    const proposal = message?.proposal;
    if (!message || !proposal || proposal.taken !== undefined || pendingTakes.has(messageId)) return;
    const first = act === proposal.acts[0];
    if (first) {
      pendingTakes.add(messageId);
      let stored: EventRecord | null;
      try {
        stored = await ctx.appendEvent(pageDivided(proposalPanelCount(proposal)));
      } finally {
        pendingTakes.delete(messageId);
      }
      if (stored === null) return;
    }
    let took = false;
    ctx.change((s) => {
      const messages = s.messages.map((m) => {
        if (m.id !== messageId || !m.proposal || m.proposal.taken !== undefined) return m;
        took = true;
        return { ...m, proposal: { ...m.proposal, taken: act } };
      });
      return took ? { messages, ...(message.stage ? { stage: message.stage } : {}) } : null;
    });
    if (!took) return;
    reply(
      first
        ? { text: chatText("afterTake"), stage: "tree" }
        : { text: chatText("afterMoreRoom"), stage: "tree", proposal: revisedProposal() },
    );
  }

  return {
    say,
    take,
    /** A proposal whose first act is being recorded keeps the language it was written in. */
    taking: (messageId: string) => pendingTakes.has(messageId),
  };
}
