import { useEffect, useLayoutEffect, useRef } from "react";
import { isComposing, isTextEntry } from "./keys";

export interface KeydownOptions {
  /** Also take keys typed into text fields and selects (the sidebar shortcut does). */
  readonly everywhere?: boolean;
}

/**
 * While active, hands the window's keydowns to the latest handler. Keys that
 * belong to an input-method composition never arrive; keys typed into a text
 * field or select arrive only with `everywhere`.
 */
export function useKeydown(handler: (event: KeyboardEvent) => void, active = true, options: KeydownOptions = {}): void {
  const latest = useRef(handler);
  useLayoutEffect(() => {
    latest.current = handler;
  });
  const everywhere = options.everywhere === true;
  useEffect(() => {
    if (!active) return;
    const listener = (event: KeyboardEvent) => {
      if (isComposing(event)) return;
      if (!everywhere && isTextEntry(event.target)) return;
      latest.current(event);
    };
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, [active, everywhere]);
}
