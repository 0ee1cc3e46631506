import { memo, useLayoutEffect, useRef, useState, type CSSProperties, type PointerEvent } from "react";
import type { BalloonBox } from "../../core/balloons";
import {
  balloonBoxFor,
  balloonDrawing,
  balloonStyleOf,
  outlineStroke,
  tailVectorOf,
  type BalloonPlan,
} from "../../core/render";
import { useFontLoads } from "./useFontLoads";

export interface BalloonViewProps {
  readonly balloon: BalloonPlan;
  readonly text: string;
  /** "vertical-rl" or "horizontal-tb". */
  readonly writingMode: "vertical-rl" | "horizontal-tb";
  /** Where the balloon is centred, in page fractions. */
  readonly left: number;
  readonly top: number;
  /** Page width in CSS pixels (outline stroke). */
  readonly pw: number;
  readonly selected: boolean;
  readonly movable: boolean;
  readonly onPointerDown?: ((event: PointerEvent<HTMLElement>) => void) | undefined;
}

/**
 * A speech balloon: its text, and an outline fitted to the text's laid-out
 * size before the first paint. The size is read as offsetWidth/offsetHeight,
 * which ignore transforms: under a zoomed or scaled page a transformed size
 * would make every outline too small.
 */
export const BalloonView = memo(function BalloonView(props: BalloonViewProps) {
  const { balloon, text, writingMode, pw } = props;
  const type = balloon.type ?? "normal";
  const style = balloonStyleOf(type);
  const textRef = useRef<HTMLDivElement>(null);
  const [box, setBox] = useState<BalloonBox | null>(null);
  const fontLoads = useFontLoads();

  useLayoutEffect(() => {
    const element = textRef.current;
    setBox(element ? balloonBoxFor(style, element.offsetWidth, element.offsetHeight) : null);
  }, [text, style, pw, writingMode, fontLoads]);

  const tail = tailVectorOf(balloon.tail);
  const stroke = outlineStroke(pw);
  const drawing = style && box ? balloonDrawing(type, style, box, balloon.seed, tail) : null;
  const limit = balloon.maxHeight === null ? undefined : `${balloon.maxHeight}%`;
  const css: CSSProperties = {
    writingMode,
    left: `${props.left * 100}%`,
    top: `${props.top * 100}%`,
    maxHeight: writingMode === "vertical-rl" ? limit : undefined,
    maxWidth: writingMode === "vertical-rl" ? undefined : limit,
    padding: drawing && box ? `${box.padY}px ${box.padX}px` : undefined,
  };
  const classes = ["balloon", type];
  if (props.selected) classes.push("sel");
  if (props.movable) classes.push("grab");
  return (
    <div className={classes.join(" ")} style={css} onPointerDown={props.onPointerDown} data-letter="balloon">
      {drawing && box ? (
        <svg className="bshape" viewBox={`0 0 ${box.w} ${box.h}`} aria-hidden="true">
          {drawing.paths.map((d, ring) => (
            <path key={ring} d={d} strokeWidth={stroke} />
          ))}
        </svg>
      ) : null}
      {drawing?.bubbles.map((bubble, i) => (
        <span
          key={i}
          className="bubble"
          style={{
            width: `${bubble.size}px`,
            height: `${bubble.size}px`,
            left: `${bubble.cxPercent}%`,
            top: `${bubble.cyPercent}%`,
            borderWidth: `${stroke}px`,
          }}
        />
      ))}
      <div className="btext" ref={textRef}>
        {text}
      </div>
    </div>
  );
});
