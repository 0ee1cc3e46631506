import type { EventRecord } from "../../core/events";
import { eventTimeText, shortId } from "../../core/stagePane";
import { textOf, type Lang } from "../../core/texts";
import { useLocale } from "../kit";

/**
 * One line of the work's events: who, what, the model and the cause, and when.
 * Every field is shown as text, whatever the log holds.
 */
export function EventRow({ event }: { event: EventRecord }) {
  const lang = useLocale().locale as Lang;
  const { actor } = event;
  const ai = actor.kind === "ai";
  return (
    <div className="ev">
      <span className={ai ? "who a" : "who h"}>{textOf(ai ? "ai" : "human", lang)}</span>
      <div className="what">
        {`${String(event.context)} / ${String(event.type)}`}
        {actor.kind === "ai" ? (
          <>
            <br />
            <span className="sub">{String(actor.model)}</span>
          </>
        ) : null}
        {event.causationId ? (
          <>
            <br />
            <span className="sub">
              ↳ {textOf("causedBy", lang)}: {shortId(String(event.causationId))}
            </span>
          </>
        ) : null}
      </div>
      <span className="t">{eventTimeText(event.at)}</span>
    </div>
  );
}
