import type { GuideChat } from "../../core/guide";
import { useStore } from "../kit";
import { GuideLauncher } from "./GuideLauncher";
import { guidePersona } from "./persona";

/** The work header's launcher, bound to the guide chat. */
export function GuideLaunchButton({ guideChat }: { guideChat: GuideChat }) {
  const guide = useStore(guideChat.state, (s) => s.guide);
  const open = useStore(guideChat.state, (s) => s.open);
  return <GuideLauncher guide={guidePersona(guide)} open={open} onToggle={guideChat.toggle} />;
}
