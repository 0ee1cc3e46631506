import { useState, type KeyboardEvent } from "react";
import { issueText, type Issue } from "../../core/check";
import { decisionKey, type Studio } from "../../core/studio";
import { textOf } from "../../core/texts";
import { isComposing, isSendKey, useStore } from "../kit";
import { useLang } from "./lang";

// The reason field takes the focus as it appears, so the reason can be typed
// straight after the press that asked for it.
const focusWhenShown = (field: HTMLInputElement | null) => field?.focus();

/** One flagged issue of a page: reveal it on the page, fix it, or allow it with a reason. */
export function IssueRow({ pageNo, issue, studio }: { pageNo: number; issue: Issue; studio: Studio }) {
  const lang = useLang();
  const key = decisionKey(pageNo, issue);
  const decision = useStore(studio.state, (s) => s.decided[key]);
  const direction = useStore(studio.state, (s) => s.nemu.meta.direction);
  const [asking, setAsking] = useState(false);
  const [reason, setReason] = useState("");
  const blank = reason.trim() === "";

  // The row stays as it is until the decision is stored; a failed record leaves it asking.
  const dismiss = () => {
    if (!blank) void studio.decideIssue(pageNo, issue, "dismissed", reason);
  };

  const onReasonKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (isSendKey(event) && !event.shiftKey) {
      event.preventDefault();
      dismiss();
    } else if (event.key === "Escape" && !isComposing(event)) {
      // Handled here, so the guide window or the reader behind stays open.
      event.preventDefault();
      setAsking(false);
    }
  };

  return (
    <div className={decision ? `issue done ${decision}` : "issue"}>
      <button type="button" className="flagrow" title={issue.code} onClick={() => studio.revealIssue(pageNo, issue)}>
        {issueText(issue, direction, lang)}
      </button>
      {decision ? (
        <div className="hint">{textOf(decision === "accepted" ? "recordedAsFix" : "recordedAsAllowed", lang)}</div>
      ) : asking ? (
        <div className="why">
          <input
            ref={focusWhenShown}
            value={reason}
            placeholder={textOf("whyAllow", lang)}
            onChange={(e) => setReason(e.target.value)}
            onKeyDown={onReasonKey}
          />
          <button type="button" className="pill go" disabled={blank} onClick={dismiss}>
            {textOf("recordIt", lang)}
          </button>
          <button type="button" className="pill" onClick={() => setAsking(false)}>
            {textOf("cancel", lang)}
          </button>
        </div>
      ) : (
        <div className="acts">
          <button type="button" className="pill go" onClick={() => void studio.decideIssue(pageNo, issue, "accepted")}>
            {textOf("fixIt", lang)}
          </button>
          <button type="button" className="pill" onClick={() => setAsking(true)}>
            {textOf("allowIt", lang)}
          </button>
        </div>
      )}
    </div>
  );
}
