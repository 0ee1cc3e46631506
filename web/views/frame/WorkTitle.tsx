import { panelCount } from "../../core/frame";
import { bindingLabel, flowLabel, pageSizeLabel } from "../../core/labels";
import type { Lang } from "../../core/texts";
import type { Studio } from "../../core/studio";
import { useLocale, useStore } from "../kit";
import { useAppText } from "./useAppText";

/** The open work's title over its size, binding, flow and counts. */
export function WorkTitle({ studio }: { studio: Studio }) {
  const text = useAppText();
  const lang = useLocale().locale as Lang;
  const nemu = useStore(studio.state, (s) => s.nemu);
  const { meta } = nemu;
  return (
    <div className="work-header-title">
      {meta.title}
      <span className="work-sub">
        {text("workSub", {
          size: pageSizeLabel(meta.pageSize, lang),
          bind: bindingLabel(meta.direction, lang),
          flow: flowLabel(meta.writingMode, lang),
          pages: nemu.pages.length,
          panels: panelCount(nemu),
        })}
      </span>
    </div>
  );
}
