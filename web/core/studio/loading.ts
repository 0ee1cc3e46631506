// Loading a work's events: once at start, and on every switch between the
// built-in works. Loaded events land only in the visit that asked for them.

import { checkNemu } from "../check";
import type { EventRecord } from "../events";
import { failureMessage } from "../failureText";
import { laidOutSampleById } from "../samples";
import { fillText } from "../texts";
import type { StudioContext } from "./context";

/** Loaded events first, then any stored since that the load did not see. */
function withLoaded(loaded: readonly EventRecord[], current: readonly EventRecord[]): EventRecord[] {
  const known = new Set(loaded.map((e) => e.id));
  return [...loaded, ...current.filter((e) => !known.has(e.id))];
}

const loadFailed = (failure: unknown) => fillText("loadFailedWith", { why: failureMessage(failure) });

export function loadingOperations(ctx: StudioContext, storePath?: () => Promise<string | null>) {
  async function init(): Promise<void> {
    const workId = ctx.read().nemu.id;
    const visit = ctx.visit();
    try {
      const [loaded, path] = await Promise.all([
        ctx.store.load(workId),
        storePath ? storePath() : Promise.resolve(null),
      ]);
      ctx.change((s) => ({
        storePath: path,
        ...(ctx.visit() === visit ? { events: withLoaded(loaded, s.events) } : {}),
      }));
      const available = await ctx.imageGen.available();
      ctx.merge({ artAvailable: available });
    } catch (failure) {
      ctx.showError(loadFailed(failure));
    }
  }

  async function selectWork(workId: string): Promise<void> {
    const work = laidOutSampleById(workId);
    if (work === null || work.id === ctx.read().nemu.id) return;
    const visit = ctx.nextVisit();
    // The document left behind is dropped: coming back starts from the sample.
    ctx.merge({
      nemu: work,
      report: checkNemu(work),
      spread: 0,
      panel: null,
      spot: null,
      letter: null,
      decided: {},
      events: [],
    });
    try {
      const loaded = await ctx.store.load(workId);
      ctx.change((s) => (ctx.visit() === visit ? { events: withLoaded(loaded, s.events) } : null));
    } catch (failure) {
      if (ctx.visit() === visit) ctx.showError(loadFailed(failure));
    }
  }

  return { init, selectWork };
}
