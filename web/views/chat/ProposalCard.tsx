import { chatText, type Proposal, type Studio } from "../../core/studio";
import { InlineMarkup } from "./InlineMarkup";
import { useLang } from "./lang";

/** A proposal with its act buttons; once taken, every act is disabled and the taken one ticked. */
export function ProposalCard({
  messageId,
  proposal,
  studio,
}: {
  messageId: string;
  proposal: Proposal;
  studio: Studio;
}) {
  const lang = useLang();
  const { taken } = proposal;
  return (
    <div className="prop">
      <div className="small muted">{proposal.kind}</div>
      {proposal.lines.map(([label, value], i) => (
        <div className="kv" key={i}>
          <span className="k">{label}</span>
          <span>{value}</span>
        </div>
      ))}
      <div className="acts">
        {proposal.acts.map((act, i) =>
          taken === undefined ? (
            <button
              key={i}
              type="button"
              className={i === 0 ? "pill go" : "pill"}
              onClick={() => void studio.take(messageId, act)}
            >
              {act}
            </button>
          ) : (
            <button key={i} type="button" className="pill done" disabled>
              {act === taken ? `✓ ${act}` : act}
            </button>
          ),
        )}
      </div>
      {taken !== undefined && (
        <div className="hint">
          <InlineMarkup text={chatText("takenIntoRecord", lang)} />
        </div>
      )}
    </div>
  );
}
