import { memo } from "react";
import type { GuideChat } from "../../core/guide";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { ChatPane } from "../chat";
import { StagePane } from "../stages/StagePane";
import { WorkHeader } from "./WorkHeader";

export interface MainAreaProps {
  studio: Studio;
  guideChat: GuideChat;
  collapsed: boolean;
  onOpenSidebar: () => void;
}

/**
 * The work header over the chat and stage panes. Kept apart from the shell's
 * own state, so dragging the sidebar's edge does not redraw the pages.
 */
export const MainArea = memo(function MainArea({ studio, guideChat, collapsed, onOpenSidebar }: MainAreaProps) {
  const chat = useStore(studio.state, (s) => s.chat);
  return (
    <main className={chat ? "stage" : "stage no-chat"}>
      <WorkHeader studio={studio} guideChat={guideChat} collapsed={collapsed} onOpenSidebar={onOpenSidebar} />
      {chat ? <ChatPane studio={studio} /> : null}
      <StagePane studio={studio} />
    </main>
  );
});
