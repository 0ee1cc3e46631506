import { useRef, type KeyboardEvent, type PointerEvent } from "react";
import { sidebarKeyStep } from "../../core/frame";
import { useShellTexts } from "./shellTexts";

export interface SidebarResizerProps {
  width: number;
  min: number;
  max: number;
  defaultWidth: number;
  /** Pointer x in the window while dragging. */
  onPreview: (x: number) => void;
  onCommit: (x: number) => void;
}

/** The sidebar's right edge: drag it, double-click it, or move it with the arrow keys. */
export function SidebarResizer({ width, min, max, defaultWidth, onPreview, onCommit }: SidebarResizerProps) {
  const t = useShellTexts();
  // The captured pointer, kept here so a move from another pointer is ignored.
  const dragging = useRef<number | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.focus();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    dragging.current = event.pointerId;
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (dragging.current === event.pointerId) onPreview(event.clientX);
  };
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    if (dragging.current !== event.pointerId) return;
    dragging.current = null;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    onCommit(event.clientX);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.key === "ArrowLeft" ? -sidebarKeyStep : event.key === "ArrowRight" ? sidebarKeyStep : 0;
    if (step === 0) return;
    event.preventDefault();
    onCommit(width + step);
  };

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={t("resize")}
      aria-valuenow={width}
      aria-valuemin={min}
      aria-valuemax={max}
      tabIndex={0}
      className="qz-resizer"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onLostPointerCapture={() => (dragging.current = null)}
      onDoubleClick={() => onCommit(defaultWidth)}
      onKeyDown={onKeyDown}
    />
  );
}
