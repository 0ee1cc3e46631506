import { cameraLabel, effectsLabel, reserveLabel } from "../../core/labels";
import { panelLines } from "../../core/stagePane";
import { selectedPanelOf, type Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { useLocale, useStore } from "../kit";
import { useAppText } from "../frame/useAppText";

/** The selected panel's camera, effects, space to keep, weight, background and lines. */
export function SelectedPanelCard({ studio }: { studio: Studio }) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const panel = useStore(studio.state, (s) => selectedPanelOf(s.nemu, s.panel));
  if (panel === null) return null;
  const lines = panelLines(panel);
  return (
    <>
      <h4>
        {t("thisPanel")} {panel.label}
      </h4>
      <div className="card sel">
        <Row k={t("camera")} v={cameraLabel(panel.camera, lang)} />
        {panel.fx && panel.fx.length > 0 ? <Row k={t("effects")} v={effectsLabel(panel.fx, lang)} /> : null}
        {panel.reserve && panel.reserve.length > 0 ? (
          <Row k={t("reserve")} v={reserveLabel(panel.reserve, lang)} />
        ) : null}
        {panel.weight !== null ? <Row k={t("weight")} v={`${panel.weight}${t("weightOfAuthor")}`} /> : null}
        {panel.bg ? <Row k={t("background")} v={panel.bg} /> : null}
        {lines !== "" ? <Row k={t("lines")} v={lines} /> : null}
      </div>
      <div className="hint">{t("decideInChat")}</div>
    </>
  );
}

function Row({ k, v }: { k: string; v: string }) {
  return (
    <div className="kv">
      <span className="k">{k}</span>
      <span>{v}</span>
    </div>
  );
}
