import { X } from "lucide-react";
import { memo } from "react";
import { cameraLabel } from "../../core/labels";
import { reasonPillKeys, selectedPanelOf, type Studio } from "../../core/studio";
import { textOf } from "../../core/texts";
import { useStore } from "../kit";
import { useLang } from "./lang";

/** The composer's context row: the selected panel's tag and the reason pills, or the hint to pick a panel. */
export const ComposerContext = memo(function ComposerContext({
  studio,
  onSend,
}: {
  studio: Studio;
  onSend: (text: string) => void;
}) {
  const lang = useLang();
  const panel = useStore(studio.state, (s) => selectedPanelOf(s.nemu, s.panel));
  if (panel === null) {
    return (
      <div className="ctx">
        <span className="small muted">{textOf("pickPanelHint", lang)}</span>
      </div>
    );
  }
  return (
    <div className="ctx">
      <span className="tag">
        {panel.label}・{cameraLabel(panel.camera, lang)}
        <button type="button" aria-label={textOf("detach", lang)} onClick={() => studio.selectPanel(null)}>
          <X size={12} aria-hidden />
        </button>
      </span>
      {reasonPillKeys.map((key) => (
        <button key={key} type="button" className="pill" onClick={() => onSend(textOf(key, lang))}>
          {textOf(key, lang)}
        </button>
      ))}
    </div>
  );
});
