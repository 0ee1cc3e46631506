import { recentEvents } from "../../core/stagePane";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { InlineMarkup } from "../chat";
import { EventRow } from "./EventRow";
import { useAppText } from "../frame/useAppText";

/** The heading and the work's last six events, newest first. */
export function RecentEvents({ studio }: { studio: Studio }) {
  const t = useAppText();
  const events = useStore(studio.state, (s) => s.events);
  return (
    <>
      <h4>{t("whatHappened")}</h4>
      {events.length === 0 ? (
        <div className="hint">
          <InlineMarkup text={t("nothingYet")} />
        </div>
      ) : (
        recentEvents(events).map((event) => <EventRow key={event.id} event={event} />)
      )}
    </>
  );
}
