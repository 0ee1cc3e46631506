import { artUrlOf, failedJobOf } from "../../core/art";
import { cameraLabel } from "../../core/labels";
import type { Panel } from "../../core/nemu";
import type { Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { InlineMarkup } from "../chat";
import { useLocale, useStore } from "../kit";
import { useAppText } from "../frame/useAppText";

export interface ArtCardProps {
  studio: Studio;
  panel: Panel;
  rough: boolean;
  /** No job is running and art is not known to be unavailable. */
  canAsk: boolean;
  promptOpen: boolean;
  onTogglePrompt: () => void;
}

/** One panel's art of this kind, its first failed run, the ask button and the prompt. */
export function ArtCard({ studio, panel, rough, canAsk, promptOpen, onTogglePrompt }: ArtCardProps) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const url = useStore(studio.state, (s) => artUrlOf(s.art, s.artUrls, s.nemu.id, panel.label, rough));
  const failed = useStore(studio.state, (s) => failedJobOf(s.queue, s.nemu.id, panel.label, rough));
  return (
    <div className="card art-card">
      <div className="kv">
        <span className="k">{panel.label}</span>
        <span>{cameraLabel(panel.camera, lang)}</span>
      </div>
      {url !== null ? <img className="artshot" src={url} alt={panel.label} /> : null}
      {failed !== null ? (
        <div className="hint">
          <InlineMarkup text={t("artFailedRow", { kind: failed.note ?? "" })} />
        </div>
      ) : null}
      <div className="acts">
        <button
          type="button"
          className="pill go"
          disabled={!canAsk}
          onClick={() => void studio.requestArt(panel.label, rough)}
        >
          {t(url !== null ? "askAgain" : "askForArt")}
        </button>
        <button type="button" className="pill" aria-expanded={promptOpen} onClick={onTogglePrompt}>
          {t(promptOpen ? "hidePrompt" : "showPrompt")}
        </button>
      </div>
      {promptOpen ? (
        <>
          <div className="hint prompt-note">
            <InlineMarkup text={t("promptIsSent")} />
          </div>
          <pre className="prompt">{studio.promptFor(panel.label, rough) ?? ""}</pre>
        </>
      ) : null}
    </div>
  );
}
