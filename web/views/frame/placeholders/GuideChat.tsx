import type { GuideChat as GuideChatState } from "../../../core/guide";
import type { Stage } from "../../../core/studio";

/** Stands in for the guide chat window until it is built: nothing is shown. */
export function GuideChat(_: { guideChat: GuideChatState; stage: Stage; onHandOver: (question: string) => void }) {
  return null;
}
