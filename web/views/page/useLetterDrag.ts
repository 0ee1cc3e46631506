import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";
import type { Point } from "../../core/nemu";
import { anchorInPanel, pointerOnPage, type LetterPlan } from "../../core/render";

export interface LetterDragOptions {
  /** The page element the letter is placed on. */
  readonly pageRef: RefObject<HTMLElement | null>;
  readonly pw: number;
  readonly ph: number;
  /** The letter was pressed. */
  readonly onPick?: (() => void) | undefined;
  /** The letter was dropped at a new anchor (panel-box fractions); may return the edit's promise. */
  readonly onMove?: ((anchor: Point) => unknown) | undefined;
}

export interface LetterDrag {
  /** Where the letter is drawn instead of its stored anchor (page fractions), else null. */
  readonly drag: Point | null;
  readonly onPointerDown: (event: ReactPointerEvent<HTMLElement>) => void;
}

function isThenable(value: unknown): value is PromiseLike<unknown> {
  return typeof value === "object" && value !== null && typeof (value as PromiseLike<unknown>).then === "function";
}

/**
 * Drags a letter with the pointer captured on its element. Only a real
 * pointer-up commits, from the last move's position: a cancelled pointer
 * often reports 0,0. A dropped letter stays where it was dropped until the
 * stored edit has landed or failed, so it never jumps back and forth.
 */
export function useLetterDrag(plan: LetterPlan, options: LetterDragOptions): LetterDrag {
  // The place is kept with the stored anchor it was dragged from: once the
  // document holds another anchor (the edit landed) the place no longer applies.
  const [held, setHeld] = useState<{ place: Point; from: Point } | null>(null);
  const latest = useRef({ plan, options });
  const alive = useRef(true);
  useLayoutEffect(() => {
    latest.current = { plan, options };
  });
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const onPointerDown = useCallback((event: ReactPointerEvent<HTMLElement>) => {
    const { onPick, onMove, pageRef, pw, ph } = latest.current.options;
    onPick?.();
    if (!onMove) return;
    event.preventDefault();
    event.stopPropagation();
    const page = pageRef.current;
    if (!page) return;
    const rect = page.getBoundingClientRect();
    const element = event.currentTarget;
    const pointerId = event.pointerId;
    const from = latest.current.plan.at;
    let last: Point | null = null;
    try {
      element.setPointerCapture(pointerId);
    } catch {
      // A pointer that is already gone cannot be captured; the drag still follows it.
    }
    const onPointerMove = (move: PointerEvent) => {
      if (move.pointerId !== pointerId) return;
      const place = pointerOnPage(move.clientX, move.clientY, rect, { pw, ph });
      if (place === null) return;
      last = place;
      setHeld({ place, from });
    };
    const finish = (end: PointerEvent) => {
      if (end.pointerId !== pointerId) return;
      element.removeEventListener("pointermove", onPointerMove);
      element.removeEventListener("pointerup", finish);
      element.removeEventListener("pointercancel", finish);
      const place = end.type === "pointerup" ? last : null;
      const anchor = place === null ? null : anchorInPanel(place, latest.current.plan.panelBox);
      if (anchor === null) {
        setHeld(null);
        return;
      }
      const settled = latest.current.options.onMove?.(anchor);
      const release = () => {
        if (alive.current) setHeld(null);
      };
      if (isThenable(settled)) settled.then(release, release);
      else release();
    };
    element.addEventListener("pointermove", onPointerMove);
    element.addEventListener("pointerup", finish);
    element.addEventListener("pointercancel", finish);
  }, []);

  return { drag: held !== null && held.from === plan.at ? held.place : null, onPointerDown };
}
