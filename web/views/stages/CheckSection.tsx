import { gauges, gaugeValue, issueText } from "../../core/check";
import { visiblePageReportOf, type Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { GaugeRow, InlineMarkup, IssueList } from "../chat";
import { useLocale, useStore } from "../kit";
import { useAppText } from "../frame/useAppText";

/** The visible page's gauges and flags, then the flags of the whole work. */
export function CheckSection({ studio }: { studio: Studio }) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const page = useStore(studio.state, visiblePageReportOf);
  const work = useStore(studio.state, (s) => s.report.document);
  const direction = useStore(studio.state, (s) => s.nemu.meta.direction);
  if (page === null) return null;
  return (
    <>
      <h4>
        P.{page.page}
        {t("howMeasured")}
      </h4>
      <div className="hint">
        <InlineMarkup text={t("rangeHint")} />
      </div>
      {gauges.map((gauge) => (
        <GaugeRow key={gauge.key} gauge={gauge} value={gaugeValue(gauge, page.metrics)} />
      ))}
      <h4>
        {t("flagsOnPage")} {t("flagsCount", { count: page.issues.length })}
      </h4>
      <IssueList pageNo={page.page} issues={page.issues} studio={studio} />
      {work.length > 0 ? (
        <>
          <h4>
            {t("documentFlags")} {t("flagsCount", { count: work.length })}
          </h4>
          <div className="hint">{t("documentFlagsHint")}</div>
          {work.map((issue, i) => (
            <div key={`${issue.code}-${i}`} className="issue">
              <div className="flagrow as-text">{issueText(issue, direction, lang)}</div>
            </div>
          ))}
        </>
      ) : null}
    </>
  );
}
