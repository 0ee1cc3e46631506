import { useLayoutEffect, useState } from "react";

export type ElementSize = { readonly width: number; readonly height: number };

const unmeasured: ElementSize = Object.freeze({ width: 0, height: 0 });

/**
 * The content-box size of the element behind the returned ref, in CSS pixels;
 * {0, 0} until first measured. The ref is a callback, so an element that
 * mounts late or is replaced is followed too.
 */
export function useElementSize<E extends Element = HTMLDivElement>(): [(element: E | null) => void, ElementSize] {
  const [element, setElement] = useState<E | null>(null);
  const [size, setSize] = useState<ElementSize>(unmeasured);
  useLayoutEffect(() => {
    if (element === null || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      const box = entries[0]?.contentRect;
      if (!box) return;
      setSize((old) =>
        old.width === box.width && old.height === box.height ? old : { width: box.width, height: box.height },
      );
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return [setElement, size];
}
