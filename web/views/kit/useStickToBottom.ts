import { useCallback, useLayoutEffect, useRef } from "react";

/** How far above its end a reader may scroll and still have the box follow new content. */
export const stickThreshold = 80;

/** Keeps a scroll box at its end as content arrives, unless the reader scrolled up. */
export function useStickToBottom<E extends HTMLElement = HTMLDivElement>(key: unknown) {
  const ref = useRef<E | null>(null);
  const atBottom = useRef(true);
  const onScroll = useCallback(() => {
    const box = ref.current;
    if (box) atBottom.current = box.scrollHeight - box.scrollTop - box.clientHeight < stickThreshold;
  }, []);
  useLayoutEffect(() => {
    const box = ref.current;
    if (box && atBottom.current) box.scrollTop = box.scrollHeight;
    onScroll();
  }, [key, onScroll]);
  return { ref, onScroll };
}
