import { printFailedEvent } from "../../core/press";
import type { Studio } from "../../core/studio";

/**
 * Shows in the studio's error line every failed print the desktop shell
 * reports on `target` (the document). The print runs in the shell after the
 * page's `print()` has returned, so only the shell knows it failed. Returns
 * what stops listening.
 */
export function showPrintFailures(target: EventTarget, studio: Pick<Studio, "printFailed">): () => void {
  const listener = (event: Event) => {
    const why: unknown = (event as CustomEvent<unknown>).detail;
    if (typeof why === "string") studio.printFailed(why);
  };
  target.addEventListener(printFailedEvent, listener);
  return () => target.removeEventListener(printFailedEvent, listener);
}
