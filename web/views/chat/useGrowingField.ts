import { useLayoutEffect, useRef, useState } from "react";

/** The field's height bounds: two lines of text at least, 240 px at most (then it scrolls). */
const minLines = 2;
const maxHeight = 240;

/**
 * Sizes a text field to its text. The caller renders the text (or the
 * placeholder) into a hidden mirror of the field that is a layout boundary of
 * its own, so a keystroke lays out only the mirror; the field, and the pane
 * around it, change size only when the number of lines does.
 */
export function useGrowingField(): [(mirror: HTMLElement | null) => void, (field: HTMLElement | null) => void] {
  const [mirror, setMirror] = useState<HTMLElement | null>(null);
  const [field, setField] = useState<HTMLElement | null>(null);
  const shownLines = useRef(0);
  const fit = () => {
    if (!mirror || !field) return;
    const style = getComputedStyle(mirror);
    const lineHeight = Number.parseFloat(style.lineHeight);
    const padding = Number.parseFloat(style.paddingTop) + Number.parseFloat(style.paddingBottom);
    if (!(lineHeight > 0)) return;
    const lines = Math.max(minLines, Math.round((mirror.scrollHeight - padding) / lineHeight));
    if (lines === shownLines.current) return;
    shownLines.current = lines;
    field.style.setProperty("height", `${Math.min(maxHeight, lines * lineHeight + padding)}px`);
  };
  // After each render of the field: the text, the placeholder or the mirror may be new.
  useLayoutEffect(fit);
  // A narrower or wider pane, or a font arriving after the first layout, wraps
  // the same text into another number of lines; neither renders the field.
  useLayoutEffect(() => {
    const fonts = typeof document === "undefined" ? undefined : document.fonts;
    fonts?.addEventListener("loadingdone", fit);
    if (!mirror || typeof ResizeObserver === "undefined") return () => fonts?.removeEventListener("loadingdone", fit);
    const observer = new ResizeObserver(fit);
    observer.observe(mirror);
    return () => {
      observer.disconnect();
      fonts?.removeEventListener("loadingdone", fit);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- observing the mirror once is enough; fit reads it afresh
  }, [mirror, field]);
  return [setMirror, setField];
}
