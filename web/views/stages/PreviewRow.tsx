import { storyOf } from "../../core/samples";
import { spreadLabel } from "../../core/spreads";
import { stageViews, type Studio } from "../../core/studio";
import { useStore } from "../kit";
import { useAppText } from "../frame/useAppText";

/** What the view shows (the story's form, or which pages), and the way into the reader. */
export function PreviewRow({ studio }: { studio: Studio }) {
  const t = useAppText();
  const caption = useStore(studio.state, (s) =>
    stageViews[s.stage] === "doc"
      ? (storyOf(s.nemu.id)?.format ?? "")
      : t("sheetOfWork", { label: spreadLabel(s.nemu.pages, s.spread, s.twoPage, s.nemu.meta.direction) }),
  );
  return (
    <div className="preview-row">
      <span className="small muted">{caption}</span>
      <button type="button" className="btn" onClick={() => studio.setReader(true)}>
        📖 {t("readFullscreen")}
      </button>
    </div>
  );
}
