import { gauges, gaugeValue } from "../../core/check";
import { chatText, visiblePageReportOf, type Studio } from "../../core/studio";
import { useStore } from "../kit";
import { GaugeRow } from "./GaugeRow";
import { IssueList } from "./IssueList";
import { useLang } from "./lang";

/**
 * The gauges or the flags of the page now on screen under a message — not the
 * page of the time it was posted, so they follow the spread.
 */
export function PageMeasures({ show, studio }: { show: "gauges" | "flags"; studio: Studio }) {
  const lang = useLang();
  const report = useStore(studio.state, visiblePageReportOf);
  if (report === null) return null;
  if (show === "gauges") {
    return (
      <div className="prop">
        {gauges.map((gauge) => (
          <GaugeRow key={gauge.key} gauge={gauge} value={gaugeValue(gauge, report.metrics)} />
        ))}
      </div>
    );
  }
  return (
    <div className="prop">
      <div className="small muted">{chatText("flagsHint", lang)}</div>
      <IssueList pageNo={report.page} issues={report.issues} studio={studio} />
    </div>
  );
}
