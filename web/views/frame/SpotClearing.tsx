import { useEffect } from "react";
import { spotMs } from "../../core/frame";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";

/**
 * Puts out a spotlighted panel after a while. Renders nothing; a new panel
 * restarts the wait, the same panel lit again does not.
 */
export function SpotClearing({ studio }: { studio: Studio }) {
  const spot = useStore(studio.state, (s) => s.spot);
  useEffect(() => {
    if (spot === null) return;
    const timer = setTimeout(() => studio.clearSpot(), spotMs);
    return () => clearTimeout(timer);
  }, [spot, studio]);
  return null;
}
