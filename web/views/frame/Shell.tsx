import { useCallback, useState } from "react";
import { matchesShortcut, sidebarDefaultWidth } from "../../core/frame";
import type { GuideChat as GuideChatState } from "../../core/guide";
import type { Studio } from "../../core/studio";
import type { AppUpdate } from "../../core/update";
import { useKeydown, useMount, useStore } from "../kit";
import { LiveUpdateBanner } from "../update/LiveUpdateBanner";
import { AppFrame } from "./AppFrame";
import { MainArea } from "./MainArea";
import { GuideChat } from "../guide";
import { Reader } from "../reader/Reader";
import { SpotClearing } from "./SpotClearing";
import { WorkSidebar } from "./WorkSidebar";

export interface ShellProps {
  studio: Studio;
  guideChat: GuideChatState;
  appUpdate: AppUpdate;
}

export function Shell({ studio, guideChat, appUpdate }: ShellProps) {
  const [collapsed, setCollapsed] = useState(false);
  const [width, setWidth] = useState(sidebarDefaultWidth);
  const reader = useStore(studio.state, (s) => s.reader);
  const stage = useStore(studio.state, (s) => s.stage);

  useMount(() => {
    void studio.init();
    return appUpdate.start();
  });

  // The one shortcut of the program; it acts even while typing in a field.
  useKeydown(
    (event) => {
      if (!matchesShortcut(event, "b")) return;
      event.preventDefault();
      setCollapsed((c) => !c);
    },
    true,
    { everywhere: true },
  );

  const collapse = useCallback(() => setCollapsed(true), []);
  const open = useCallback(() => setCollapsed(false), []);
  const handOver = useCallback((question: string) => void studio.say(question), [studio]);

  return (
    <>
      <LiveUpdateBanner appUpdate={appUpdate} />
      <AppFrame
        collapsed={collapsed}
        sidebarWidth={width}
        sidebar={<WorkSidebar studio={studio} width={width} onWidth={setWidth} onCollapse={collapse} />}
      >
        <MainArea studio={studio} guideChat={guideChat} collapsed={collapsed} onOpenSidebar={open} />
      </AppFrame>
      {reader ? <Reader studio={studio} /> : null}
      <GuideChat guideChat={guideChat} stage={stage} onHandoff={handOver} />
      <SpotClearing studio={studio} />
    </>
  );
}
