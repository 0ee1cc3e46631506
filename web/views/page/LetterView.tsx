import { memo, useCallback, type RefObject } from "react";
import type { Point } from "../../core/nemu";
import type { LetterPlan } from "../../core/render";
import type { LetterRef } from "../../core/studio";
import { BalloonView } from "./BalloonView";
import { useLetterDrag } from "./useLetterDrag";

export interface LetterViewProps {
  readonly plan: LetterPlan;
  /** Page number and panel label: with the plan's kind and index, the letter's reference. */
  readonly pageNo: number;
  readonly label: string;
  readonly pw: number;
  readonly ph: number;
  /** The work's writing mode. */
  readonly vertical: boolean;
  readonly selected: boolean;
  readonly pageRef: RefObject<HTMLElement | null>;
  readonly onPick?: ((ref: LetterRef) => void) | undefined;
  readonly onMove?: ((ref: LetterRef, at: Point) => unknown) | undefined;
}

export const LetterView = memo(function LetterView(props: LetterViewProps) {
  const { plan, pageNo, label, onPick, onMove } = props;
  const ref = useCallback(
    (): LetterRef => ({ pageNo, label, kind: plan.kind, index: plan.index }),
    [pageNo, label, plan.kind, plan.index],
  );
  const { drag, onPointerDown } = useLetterDrag(plan, {
    pageRef: props.pageRef,
    pw: props.pw,
    ph: props.ph,
    onPick: onPick ? () => onPick(ref()) : undefined,
    onMove: onMove ? (at) => onMove(ref(), at) : undefined,
  });
  const [left, top] = drag ?? plan.at;
  const writingMode = props.vertical ? "vertical-rl" : "horizontal-tb";
  const movable = onMove !== undefined;

  if (plan.sfx) {
    const classes = ["sfx"];
    if (props.selected) classes.push("sel");
    if (movable) classes.push("grab");
    return (
      <div
        className={classes.join(" ")}
        data-letter="sfx"
        style={{
          writingMode,
          left: `${left * 100}%`,
          top: `${top * 100}%`,
          fontSize: `${plan.sfx.fontEm}em`,
          transform: `translate(-50%,-50%) rotate(${plan.sfx.rotate}deg)`,
        }}
        onPointerDown={onPointerDown}
      >
        {plan.text}
      </div>
    );
  }
  if (!plan.balloon) return null;
  return (
    <BalloonView
      balloon={plan.balloon}
      text={plan.text}
      writingMode={writingMode}
      left={left}
      top={top}
      pw={props.pw}
      selected={props.selected}
      movable={movable}
      onPointerDown={onPointerDown}
    />
  );
});
