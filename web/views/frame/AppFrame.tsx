import type { ReactNode } from "react";

export interface AppFrameProps {
  collapsed: boolean;
  sidebarWidth: number;
  sidebar: ReactNode;
  children?: ReactNode;
}

/** The grid of sidebar and main area; a collapsed sidebar leaves the page. */
export function AppFrame({ collapsed, sidebarWidth, sidebar, children }: AppFrameProps) {
  return (
    <div
      className="qz-app"
      data-sidebar={collapsed ? "collapsed" : "open"}
      style={{ gridTemplateColumns: collapsed ? "1fr" : `${sidebarWidth}px 1fr` }}
    >
      {collapsed ? null : sidebar}
      {children}
    </div>
  );
}
