// Asking the drawing agent for a panel's art. A request keeps the work,
// panel, mark and prompt of the moment it was made, and its job always ends,
// done or failed.

import {
  artFailureText,
  artKey,
  buildPrompt,
  enqueueJob,
  failJob,
  finishJob,
  isQueued,
  markFor,
  pageNoOfLabel,
  panelContext,
  promptInputOf,
  startJob,
  type PanelContext,
} from "../art";
import type { Stage } from "../labels";
import type { Nemu } from "../nemu";
import { failureMessage } from "../failureText";
import { paperFor } from "../paper";
import type { ArtResult } from "../ports";
import { currentLang, fillText, textOf } from "../texts";
import { chatText } from "./chat";
import type { StudioContext } from "./context";
import { artGenerated, artRefused, type ArtRun } from "./decisions";

/** The note of an art job whose port call was rejected outright. */
export const rejectedJobNote = "rejected";

/** The prompt for a panel of the work, on the work's own paper, in the current language. */
function promptText(nemu: Nemu, context: PanelContext, rough: boolean, mark: string): string {
  return buildPrompt(promptInputOf(context, { rough, mark, paper: paperFor(nemu.meta.pageSize) }), currentLang());
}

/**
 * The chat's word on a failed run. The desktop window is the app the browser's
 * text points to, so there a run that could not start names the missing agent.
 */
function failureChatText(result: Extract<ArtResult, { ok: false }>, runtime: string): string {
  if (result.kind === "unavailable" && runtime !== "browser") return textOf("artNeedsCodex");
  return artFailureText(result.kind, result.said, result.limitPercent, currentLang());
}

export function artOperations(ctx: StudioContext) {
  function promptFor(label: string, rough: boolean): string | null {
    const { nemu } = ctx.read();
    const context = panelContext(nemu, label);
    return context === null ? null : promptText(nemu, context, rough, chatText("markPlaceholder"));
  }

  async function requestArt(label: string, rough: boolean): Promise<void> {
    const s = ctx.read();
    if (isQueued(s.queue, s.nemu.id, label, rough)) return;
    const context = panelContext(s.nemu, label);
    const pageNo = pageNoOfLabel(s.nemu, label);
    if (context === null || pageNo === null) {
      ctx.showError(fillText("panelNotFound", { label }));
      return;
    }
    const id = ctx.factory.newId();
    const run: ArtRun = { workId: s.nemu.id, pageNo, label, rough, mark: markFor(label, id) };
    const stage: Stage = rough ? "rough" : "final";
    const job = { id, workId: run.workId, pageNo, label, rough, mark: run.mark, state: "waiting" } as const;
    ctx.change((now) => ({ queue: startJob(enqueueJob(now.queue, job), id) }));
    ctx.postChat({ me: false, text: chatText(rough ? "artAsking" : "artAskingFinal"), stage });

    // However the run ends, the job must not stay running: a running job
    // disables every ask button.
    const fail = (note: string) => ctx.change((now) => ({ queue: failJob(now.queue, id, note) }));
    try {
      const prompt = promptText(s.nemu, context, rough, run.mark);
      const result = await ctx.imageGen.generate({ prompt, mark: run.mark });
      if (!result.ok) {
        // The refusal is recorded without waiting; the job ends either way.
        void ctx.appendEvent(artRefused(run, result.kind, result.said));
        fail(result.kind);
        ctx.postChat({
          me: false,
          model: "codex",
          text: failureChatText(result, s.runtime),
          stage,
        });
        return;
      }
      const stored = await ctx.appendEvent(artGenerated(run, result.model, result.sha256, result.bytes));
      if (stored === null) {
        fail("store-failed");
        return;
      }
      // The art exists and is recorded: an image that cannot be read back is
      // shown as missing, not as a failed run.
      let url: string | null = null;
      try {
        url = await ctx.imageGen.read(result.sha256);
      } catch (failure) {
        ctx.showError(failureMessage(failure));
      }
      const key = artKey(run.workId, label, rough);
      const now = ctx.read();
      ctx.postChat(
        { me: false, model: result.model, text: chatText("artDone"), stage },
        {
          queue: finishJob(now.queue, id),
          art: { ...now.art, [key]: result.sha256 },
          artUrls: url !== null ? { ...now.artUrls, [result.sha256]: url } : now.artUrls,
        },
      );
    } catch (failure) {
      fail(rejectedJobNote);
      ctx.showError(failureMessage(failure));
    }
  }

  return { promptFor, requestArt };
}
