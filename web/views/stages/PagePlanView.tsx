import { pullOfPage } from "../../core/stagePane";
import type { Studio } from "../../core/studio";
import { InlineMarkup } from "../chat";
import { useLocale, useStore } from "../kit";
import type { Lang } from "../../core/texts";
import { useAppText } from "../frame/useAppText";

/** What each page is for and what pulls into the turn, with a way to each page. */
export function PagePlanView({ studio }: { studio: Studio }) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const pages = useStore(studio.state, (s) => s.nemu.pages);
  return (
    <div className="doc">
      <h4>{t("pageRoles")}</h4>
      <div className="hint">
        <InlineMarkup text={t("pageRolesHint")} />
      </div>
      {pages.map((page, index) => (
        <div key={page.page} className="card">
          <div className="kv">
            <span className="k">P.{page.page}</span>
            <span>{page.note}</span>
          </div>
          <div className="kv">
            <span className="k">{t("pullOfPage")}</span>
            <span>{pullOfPage(page, lang)}</span>
          </div>
          <button type="button" className="btn see-page" onClick={() => studio.goToPage(index)}>
            {t("seeThisPage")}
          </button>
        </div>
      ))}
      <div className="hint">
        <InlineMarkup text={t("rtlPairing")} />
      </div>
    </div>
  );
}
