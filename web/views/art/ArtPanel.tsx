import { useState } from "react";
import { activeJobCount, runningJob } from "../../core/art";
import { visiblePageOf, visiblePageReportOf, type Studio } from "../../core/studio";
import { InlineMarkup } from "../chat";
import { useStore } from "../kit";
import { useAppText } from "../frame/useAppText";
import { ArtCard } from "./ArtCard";
import "./art.css";

/**
 * The rough or final art of the visible page's panels: what is running, why
 * art cannot run here, and one card per panel to ask for art and see the
 * prompt sent.
 */
export function ArtPanel({ studio, rough }: { studio: Studio; rough: boolean }) {
  const t = useAppText();
  const page = useStore(studio.state, visiblePageOf);
  const flags = useStore(studio.state, (s) => visiblePageReportOf(s)?.issues.length ?? 0);
  const queue = useStore(studio.state, (s) => s.queue);
  const available = useStore(studio.state, (s) => s.artAvailable);
  const inBrowser = useStore(studio.state, (s) => s.runtime === "browser");
  // At most one prompt is open; forgotten when the view goes.
  const [openPrompt, setOpenPrompt] = useState<string | null>(null);
  if (page === null) return null;
  const running = runningJob(queue);
  const kindText = (jobRough: boolean) => t(jobRough ? "rough" : "finalArt");
  return (
    <>
      <h4>{t("artCount", { stage: kindText(rough), page: page.page, count: page.panels.length })}</h4>
      <div className="hint art-hint">
        <InlineMarkup text={t("judgeStructureFirst")} />
        {flags > 0 ? (
          <>
            {" "}
            <InlineMarkup text={t("thisPageHasFlags", { count: flags })} />
          </>
        ) : null}
      </div>
      {available === false ? (
        <div className="card art-unavailable small">
          <InlineMarkup text={t(inBrowser ? "artCannotRunHere" : "artNeedsCodex")} />
        </div>
      ) : null}
      {running !== null ? (
        <div className="card art-running small">
          <InlineMarkup
            text={t("artBusy", { label: running.label, kind: kindText(running.rough), left: activeJobCount(queue) })}
          />
        </div>
      ) : null}
      {page.panels.map((panel) => (
        <ArtCard
          key={panel.id}
          studio={studio}
          panel={panel}
          rough={rough}
          canAsk={running === null && available !== false}
          promptOpen={openPrompt === panel.label}
          onTogglePrompt={() => setOpenPrompt((open) => (open === panel.label ? null : panel.label))}
        />
      ))}
    </>
  );
}
