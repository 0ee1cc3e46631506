import { useEffect, useRef } from "react";

type Cleanup = void | (() => void);

/**
 * Runs the effect once, after the first render; its cleanup runs when the
 * component really unmounts. StrictMode's rehearsal (unmount and mount again
 * within the same commit) neither runs the effect twice nor stops it: the
 * cleanup is held back for a microtask and dropped when the mount returns.
 */
export function useMount(effect: () => Cleanup): void {
  const slot = useRef<{ started: boolean; cleanup: Cleanup; pending: object | null }>({
    started: false,
    cleanup: undefined,
    pending: null,
  });
  const first = useRef(effect);
  useEffect(() => {
    const s = slot.current;
    if (s.pending !== null) s.pending = null;
    else if (!s.started) {
      s.started = true;
      s.cleanup = first.current();
    }
    return () => {
      const token = {};
      s.pending = token;
      queueMicrotask(() => {
        if (s.pending !== token) return;
        s.pending = null;
        const cleanup = s.cleanup;
        s.cleanup = undefined;
        if (typeof cleanup === "function") cleanup();
      });
    };
  }, []);
}
