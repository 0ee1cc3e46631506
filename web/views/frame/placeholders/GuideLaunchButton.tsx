import type { GuideChat } from "../../../core/guide";

/** Stands in for the guide's launch button until it is built: nothing is shown. */
export function GuideLaunchButton(_: { guideChat: GuideChat }) {
  return null;
}
