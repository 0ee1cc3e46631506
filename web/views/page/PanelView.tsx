import { memo, type KeyboardEvent } from "react";
import { cameraLabel } from "../../core/labels";
import type { Panel } from "../../core/nemu";
import { clipPathText, panelMarks, viewTraits, type LayerPlan, type PanelPlan } from "../../core/render";
import type { StageView } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { FrameSvg } from "./FrameSvg";

export interface PanelViewProps {
  readonly plan: PanelPlan;
  readonly panel: Panel;
  /** Position in the page's panel list plus 1. */
  readonly readingNo: number;
  /** Character id → name, "" for an unknown id. */
  readonly nameOf: (id: string) => string;
  readonly view: StageView;
  /** Page width in CSS pixels. */
  readonly pw: number;
  readonly viewBoxHeight: number;
  readonly lang: Lang;
  /** Layers drawn as grey plates. */
  readonly plate: boolean;
  readonly selected: boolean;
  readonly spot: boolean;
  /** Number of the page's issues naming the panel. */
  readonly flags: number;
  readonly artUrl?: string | undefined;
  readonly onPick?: ((panelId: string) => void) | undefined;
}

const percent = (share: number) => `${share * 100}%`;

function rectStyle([x, y, w, h]: LayerPlan["rect"]): React.CSSProperties {
  return { left: percent(x), top: percent(y), width: percent(w), height: percent(h) };
}

export const PanelView = memo(function PanelView(props: PanelViewProps) {
  const { plan, panel, view, onPick } = props;
  const { box } = plan;
  const classes = ["pwrap"];
  if (props.selected) classes.push("sel");
  if (props.spot) classes.push("spot");
  if (onPick) classes.push("clickable");
  const layerClass = (layer: LayerPlan) =>
    ["layer", layer.base ? "" : "over", props.plate ? "plate" : ""].filter(Boolean).join(" ");
  const marks = panelMarks(view, {
    panel,
    readingNo: props.readingNo,
    widthPx: box.w * props.pw,
    nameOf: props.nameOf,
    lang: props.lang,
  });
  const pick = onPick ? () => onPick(plan.id) : undefined;
  const onKeyDown = pick
    ? (event: KeyboardEvent) => {
        if (event.key !== "Enter" && event.key !== " ") return;
        event.preventDefault();
        pick();
      }
    : undefined;
  return (
    <div
      className={classes.join(" ")}
      style={{ left: percent(box.x), top: percent(box.y), width: percent(box.w), height: percent(box.h) }}
      title={`${panel.label}・${cameraLabel(panel.camera, props.lang)}`}
      data-panel={panel.label}
      role={pick ? "button" : undefined}
      tabIndex={pick ? 0 : undefined}
      onClick={pick}
      onKeyDown={onKeyDown}
    >
      <div className="pclip" style={{ clipPath: clipPathText(plan.clip), opacity: plan.opacity ?? undefined }}>
        {plan.layers.map((layer) => (
          <div key={layer.idx} className={layerClass(layer)} style={rectStyle(layer.rect)}>
            {layer.base && props.artUrl ? <img className="art" src={props.artUrl} alt="" draggable={false} /> : null}
          </div>
        ))}
        {plan.layers.map((layer) =>
          layer.frame ? (
            <FrameSvg
              key={`f${layer.idx}`}
              className="lframe"
              frame={layer.frame}
              viewBoxHeight={props.viewBoxHeight}
              style={rectStyle(layer.rect)}
            />
          ) : null,
        )}
      </div>
      {plan.frame ? <FrameSvg className="pframe" frame={plan.frame} viewBoxHeight={props.viewBoxHeight} /> : null}
      <div className="pmarks">
        {marks.map((mark, i) => (
          <span key={i} className={mark.kind}>
            {mark.text}
          </span>
        ))}
      </div>
      {viewTraits[view].flags && props.flags > 0 ? <span className="flag">{props.flags}</span> : null}
    </div>
  );
});
