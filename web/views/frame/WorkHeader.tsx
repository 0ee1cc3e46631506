import { BookOpen, Download } from "lucide-react";
import type { GuideChat } from "../../core/guide";
import type { Studio } from "../../core/studio";
import { ChatToggle } from "./ChatToggle";
import { ErrorLine } from "./ErrorLine";
import { LanguageSwitch } from "./LanguageSwitch";
import { PageBand } from "./PageBand";
import { GuideLaunchButton } from "../guide";
import { SidebarToggle } from "./SidebarToggle";
import { SplitBadge } from "./SplitBadge";
import { StoreLine } from "./StoreLine";
import { useAppText } from "./useAppText";
import { WorkTitle } from "./WorkTitle";

export interface WorkHeaderProps {
  studio: Studio;
  guideChat: GuideChat;
  collapsed: boolean;
  onOpenSidebar: () => void;
}

export function WorkHeader({ studio, guideChat, collapsed, onOpenSidebar }: WorkHeaderProps) {
  const text = useAppText();
  return (
    <header className="work-header">
      {collapsed ? <SidebarToggle action="open" onClick={onOpenSidebar} /> : null}
      <ChatToggle studio={studio} />
      <WorkTitle studio={studio} />
      <div className="work-header-actions">
        <SplitBadge studio={studio} />
        {/* Exporting is done from the press stage; this button has no action of its own. */}
        <button type="button">
          <Download size={16} aria-hidden="true" />
          {text("export")}
        </button>
        <button type="button" onClick={() => studio.setReader(true)}>
          <BookOpen size={16} aria-hidden="true" />
          {text("read")}
        </button>
        <GuideLaunchButton guideChat={guideChat} />
        <LanguageSwitch studio={studio} />
      </div>
      <PageBand studio={studio} />
      <StoreLine studio={studio} />
      <ErrorLine studio={studio} />
    </header>
  );
}
