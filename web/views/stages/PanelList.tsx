import { panelRowTail } from "../../core/stagePane";
import { visiblePageOf, type Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { useLocale, useStore } from "../kit";
import { useAppText } from "../frame/useAppText";

/** The visible page's panels in document order; a row selects its panel. */
export function PanelList({ studio }: { studio: Studio }) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const page = useStore(studio.state, visiblePageOf);
  if (page === null) return null;
  return (
    <>
      <h4>{t("panelsOnPage")}</h4>
      {page.panels.map((panel) => (
        <button key={panel.id} type="button" className="flagrow" onClick={() => studio.selectPanel(panel.id)}>
          <b>{panel.label}</b>
          {panelRowTail(panel, lang)}
        </button>
      ))}
    </>
  );
}
