import { useEffect, useLayoutEffect, useRef } from "react";
import { pushOverlay } from "./overlays";

export interface EscapeListenerProps {
  onEscape: () => void;
  /** Stacking level of the overlay it closes; the highest open one takes Escape. */
  layer?: number;
}

/** Renders nothing; while mounted, Escape calls onEscape if this is the topmost overlay. */
export function EscapeListener({ onEscape, layer = 0 }: EscapeListenerProps) {
  const latest = useRef(onEscape);
  useLayoutEffect(() => {
    latest.current = onEscape;
  });
  useEffect(() => pushOverlay(layer, () => latest.current()), [layer]);
  return null;
}
