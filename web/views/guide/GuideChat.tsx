import { useLayoutEffect, useMemo, useRef } from "react";
import { handoffLinks, startersIn, type GuideChat as GuideChatModel } from "../../core/guide";
import type { Stage } from "../../core/labels";
import { textOf } from "../../core/texts";
import { InlineMarkup } from "../chat/InlineMarkup";
import { useLang } from "../chat/lang";
import { useStore } from "../kit";
import type { AppLinks } from "./appLinks";
import { GuideChatPanel } from "./GuideChatPanel";
import { guidePersona } from "./persona";

export interface GuideChatProps {
  guideChat: GuideChatModel;
  /** The studio's current stage: the starter questions follow it. */
  stage: Stage;
  /** Says a handed-over question in the studio chat. */
  onHandoff: (question: string) => void;
}

/** The guide chat window, bound to the guide chat state, handing questions about the work to the studio chat. */
export function GuideChat({ guideChat, stage, onHandoff }: GuideChatProps) {
  const lang = useLang();
  const guide = useStore(guideChat.state, (s) => s.guide);
  // The latest hand-over, without making the replies' links anew on every render.
  const handoff = useRef(onHandoff);
  useLayoutEffect(() => {
    handoff.current = onHandoff;
  });
  const appLinks = useMemo<AppLinks>(
    () => ({
      ...handoffLinks,
      has: (slug) => guideChat.handoffOf(slug) !== null,
      open: (slug) => {
        const question = guideChat.handoffOf(slug);
        if (question === null) return;
        guideChat.close();
        handoff.current(question);
      },
    }),
    [guideChat],
  );
  return (
    <GuideChatPanel
      chat={guideChat}
      guide={guidePersona(guide)}
      current={guide}
      onPickGuide={guideChat.pick}
      appLinks={appLinks}
      starters={startersIn(stage, lang)}
      top={
        <div className="muted small">
          <InlineMarkup text={textOf("guideAnswers", lang)} />
        </div>
      }
      bottom={
        <div className="guide-chat-note">
          <InlineMarkup text={textOf("guideCanned", lang)} />
        </div>
      }
    />
  );
}
