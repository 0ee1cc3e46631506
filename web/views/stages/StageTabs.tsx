import { useRef } from "react";
import { stageLabels } from "../../core/labels";
import { stages, type Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { useLocale, useStore } from "../kit";
import { useAppText } from "../frame/useAppText";
import { useKeepInView } from "./useKeepInView";

/** How far one press of an edge button scrolls the strip. */
const edgeStep = 160;

/** The nine stages as tabs, with edge buttons for a narrow pane and the check's flag count. */
export function StageTabs({ studio }: { studio: Studio }) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const stage = useStore(studio.state, (s) => s.stage);
  const flags = useStore(studio.state, (s) => s.report.total);
  const strip = useRef<HTMLElement>(null);
  // The current tab stays in view however the stage was chosen: here, from the chat, the reader or the address.
  useKeepInView(strip, ".on", [stage, lang, flags > 0]);
  const scroll = (left: number) => strip.current?.scrollBy({ left, behavior: "smooth" });
  return (
    <div className="tabs-wrap">
      <button type="button" className="tabs-edge" aria-label={t("prevStage")} onClick={() => scroll(-edgeStep)}>
        ‹
      </button>
      <nav className="tabs" aria-label={t("stages")} ref={strip}>
        {stages.map((name, i) => (
          <button
            key={name}
            type="button"
            className={name === stage ? "on" : undefined}
            aria-current={name === stage ? "page" : undefined}
            onClick={() => studio.selectStage(name)}
          >
            <span className="n">{i + 1}</span>
            {stageLabels[name][lang]}
            {name === "check" && flags > 0 ? <span className="tab-count flag">{flags}</span> : null}
          </button>
        ))}
      </nav>
      <button type="button" className="tabs-edge" aria-label={t("nextStage")} onClick={() => scroll(edgeStep)}>
        ›
      </button>
    </div>
  );
}
