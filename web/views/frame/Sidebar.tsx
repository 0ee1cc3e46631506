import type { ReactNode } from "react";
import { SidebarToggle } from "./SidebarToggle";

export interface SidebarProps {
  brand: ReactNode;
  onCollapse: () => void;
  children?: ReactNode;
}

export function Sidebar({ brand, onCollapse, children }: SidebarProps) {
  return (
    <aside className="qz-sidebar">
      <div className="qz-side-head">
        {brand}
        <SidebarToggle action="collapse" onClick={onCollapse} />
      </div>
      {children}
    </aside>
  );
}
