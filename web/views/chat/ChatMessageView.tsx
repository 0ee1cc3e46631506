import { memo } from "react";
import { stageLabels } from "../../core/labels";
import type { Studio, StudioMessage } from "../../core/studio";
import { fillText } from "../../core/texts";
import { InlineMarkup } from "./InlineMarkup";
import { PageMeasures } from "./PageMeasures";
import { ProposalCard } from "./ProposalCard";
import { useLang } from "./lang";

/** One chat message: who, the text, then its gauges, flags, proposal and stage hint. */
export const ChatMessageView = memo(function ChatMessageView({
  message,
  studio,
}: {
  message: StudioMessage;
  studio: Studio;
}) {
  const lang = useLang();
  return (
    <div className={message.me ? "msg user" : "msg assistant"}>
      {!message.me && <div className="who">{message.model ? `AI ・ ${message.model}` : "AI"}</div>}
      <InlineMarkup text={message.text} />
      {message.gauges && <PageMeasures show="gauges" studio={studio} />}
      {message.flags && <PageMeasures show="flags" studio={studio} />}
      {message.proposal && <ProposalCard messageId={message.id} proposal={message.proposal} studio={studio} />}
      {message.stage && (
        <div className="hint">{fillText("stageOpened", { stage: stageLabels[message.stage][lang] }, lang)}</div>
      )}
    </div>
  );
});
