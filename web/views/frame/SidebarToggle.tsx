import { PanelLeft } from "lucide-react";
import { useShellTexts } from "./shellTexts";

export interface SidebarToggleProps {
  action: "collapse" | "open";
  onClick: () => void;
}

export function SidebarToggle({ action, onClick }: SidebarToggleProps) {
  const t = useShellTexts();
  return (
    <button
      type="button"
      className="qz-icon-btn"
      aria-label={t(action)}
      title={t(action === "collapse" ? "collapseWithShortcut" : "openWithShortcut")}
      onClick={onClick}
    >
      <PanelLeft size={16} aria-hidden="true" />
    </button>
  );
}
