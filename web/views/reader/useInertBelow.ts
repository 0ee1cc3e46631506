import { useLayoutEffect, type RefObject } from "react";

/** Stacking level above which an element stays reachable (the guide chat's window). */
function stacksAbove(element: Element, level: number): boolean {
  const z = Number.parseInt(getComputedStyle(element).zIndex, 10);
  return Number.isFinite(z) && z > level;
}

/**
 * While mounted, makes everything outside the element inert except what is
 * stacked above `level`: no pointer, key or focus reaches the page below.
 * Focus moves into the element and returns where it was afterwards.
 */
export function useInertBelow(ref: RefObject<HTMLElement | null>, level: number): void {
  useLayoutEffect(() => {
    const root = ref.current;
    if (!root) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const made: Element[] = [];
    for (let node: HTMLElement = root; node.parentElement && node !== document.body; node = node.parentElement) {
      for (const sibling of node.parentElement.children) {
        if (sibling === node || sibling.hasAttribute("inert") || stacksAbove(sibling, level)) continue;
        sibling.setAttribute("inert", "");
        made.push(sibling);
      }
    }
    root.focus({ preventScroll: true });
    return () => {
      for (const element of made) element.removeAttribute("inert");
      if (before?.isConnected) before.focus({ preventScroll: true });
    };
  }, [ref, level]);
}
