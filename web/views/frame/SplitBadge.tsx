import { humanShare } from "../../core/frame";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { useAppText } from "./useAppText";

/** The human and AI shares of the work's record, as a bar and a text. */
export function SplitBadge({ studio }: { studio: Studio }) {
  const text = useAppText();
  const events = useStore(studio.state, (s) => s.events);
  const { percent, total } = humanShare(events);
  return (
    <div className="split" title={text("split")}>
      <span className="bar" aria-hidden="true">
        <span className="h" style={{ width: `${percent}%` }} />
        <span className="a" style={{ width: `${100 - percent}%` }} />
      </span>
      <span className="muted">{total === 0 ? text("noRecordYet") : text("humanShareOf", { percent, total })}</span>
    </div>
  );
}
