import type { Issue } from "../../core/check";
import { issueRowKeys, type Studio } from "../../core/studio";
import { textOf } from "../../core/texts";
import { InlineMarkup } from "./InlineMarkup";
import { IssueRow } from "./IssueRow";
import { useLang } from "./lang";
import "./chat.css";

/** The rows of one page's issues in the report's order, or the no-flags hint. */
export function IssueList({ pageNo, issues, studio }: { pageNo: number; issues: readonly Issue[]; studio: Studio }) {
  const lang = useLang();
  if (issues.length === 0) {
    return (
      <div className="hint">
        <InlineMarkup text={textOf("noFlagsOnPage", lang)} />
      </div>
    );
  }
  // Keyed by the issue, so a row's asking state stays with its issue when the report changes.
  const keys = issueRowKeys(pageNo, issues);
  return (
    <>
      {issues.map((issue, i) => (
        <IssueRow key={keys[i]} pageNo={pageNo} issue={issue} studio={studio} />
      ))}
    </>
  );
}
