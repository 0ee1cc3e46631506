import { useLayoutEffect, type RefObject } from "react";
import { scrollToShow } from "../../core/stagePane";

/**
 * Scrolls the strip behind `strip` sideways so that its child matching
 * `selector` shows whole: whenever one of `deps` changes, and whenever the
 * strip or one of its children changes size (a narrower window, the chat
 * shown, the fonts or the language changing the labels' widths).
 */
export function useKeepInView(strip: RefObject<HTMLElement | null>, selector: string, deps: readonly unknown[]) {
  useLayoutEffect(() => {
    const element = strip.current;
    if (!element) return;
    const reveal = () => {
      const item = element.querySelector(selector);
      if (!item) return;
      const view = element.getBoundingClientRect();
      const box = item.getBoundingClientRect();
      const left = scrollToShow(
        element.scrollLeft,
        { start: view.left, end: view.right },
        { start: box.left, end: box.right },
      );
      if (left === element.scrollLeft) return;
      // Scrolling goes by whole pixels: round away, so a fraction of the tab is not left outside.
      const whole = left > element.scrollLeft ? Math.ceil(left) : Math.floor(left);
      element.scrollTo({ left: whole, behavior: "instant" });
    };
    reveal();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(reveal);
    observer.observe(element);
    for (const child of element.children) observer.observe(child);
    return () => observer.disconnect();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller names what moves the item
  }, [strip, selector, ...deps]);
}
