import { memo } from "react";
import { frameGeometry, type FramePlan } from "../../core/render";

export interface FrameSvgProps {
  /** The outline to draw. */
  readonly frame: FramePlan;
  /** Height of the frame view box (`frameViewBoxHeight` of the paper). */
  readonly viewBoxHeight: number;
  /** "pframe" for a panel frame, "lframe" for a layer frame. */
  readonly className: "pframe" | "lframe";
  readonly style?: React.CSSProperties;
}

/** A frame outline whose view box is stretched exactly onto its element. */
export const FrameSvg = memo(function FrameSvg({ frame, viewBoxHeight, className, style }: FrameSvgProps) {
  const { viewBox, points } = frameGeometry(frame, viewBoxHeight);
  return (
    <svg className={className} viewBox={viewBox} preserveAspectRatio="none" aria-hidden="true" style={style}>
      <polygon points={points} strokeWidth={frame.strokeWidth} />
    </svg>
  );
});
