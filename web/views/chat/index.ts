// The chat pane, and the pieces the check view shares with it:
//   <ChatPane studio />                    the whole pane (mounted while the state's `chat` is true)
//   <InlineMarkup text />                  **bold** and `code` spans from any text, never HTML
//   <IssueList pageNo issues studio />     one page's issue rows (reveal, fix, allow with a reason)
//   <GaugeRow gauge value />               one metric on its gauge
export { ChatPane } from "./ChatPane";
export { ChatMessageView } from "./ChatMessageView";
export { GaugeRow } from "./GaugeRow";
export { InlineMarkup } from "./InlineMarkup";
export { IssueList } from "./IssueList";
export { IssueRow } from "./IssueRow";
