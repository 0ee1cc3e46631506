import { Plus } from "lucide-react";
import { clampSidebarWidth, sidebarDefaultWidth, sidebarMaxWidth, sidebarMinWidth } from "../../core/frame";
import type { Studio } from "../../core/studio";
import { AccountFooter } from "./AccountFooter";
import { Sidebar } from "./Sidebar";
import { SidebarResizer } from "./SidebarResizer";
import { useAppText } from "./useAppText";
import { WorkList } from "./WorkList";

export interface WorkSidebarProps {
  studio: Studio;
  width: number;
  onWidth: (width: number) => void;
  onCollapse: () => void;
}

const nothing = () => undefined;

/** The sidebar's content: brand, works, the account footer and the resizer. */
export function WorkSidebar({ studio, width, onWidth, onCollapse }: WorkSidebarProps) {
  const text = useAppText();
  const resize = (x: number) => onWidth(clampSidebarWidth(x));
  return (
    <Sidebar brand={<span className="brand">{text("appName")}</span>} onCollapse={onCollapse}>
      {/* There is no way to make a work yet; the button only shows where it will be. */}
      <button type="button" className="new-work">
        <Plus size={15} aria-hidden="true" />
        {text("newWork")}
      </button>
      <div className="side-label">{text("works")}</div>
      <WorkList studio={studio} />
      <AccountFooter fallbackInitial={text("appInitial")} onSettings={nothing} />
      <SidebarResizer
        width={width}
        min={sidebarMinWidth}
        max={sidebarMaxWidth}
        defaultWidth={sidebarDefaultWidth}
        onPreview={resize}
        onCommit={resize}
      />
    </Sidebar>
  );
}
