// The guide chat, as the frame mounts it:
//   <GuideProvider>…</GuideProvider>                 inside the locale provider, around the shell
//   <GuideLaunchButton guideChat />                  in the work header
//   <GuideChat guideChat stage onHandoff />          after everything else; onHandoff(q) says q in the studio chat
export { GuideChat, type GuideChatProps } from "./GuideChat";
export { GuideLaunchButton } from "./GuideLaunchButton";
export { GuideProvider } from "./GuideProvider";
export { GuideAvatar } from "./GuideAvatar";
export { GuideChatPanel, type GuideChatPanelProps } from "./GuideChatPanel";
export { GuideKitProvider, useGuideKit, type GuideKit } from "./GuideKitProvider";
export { GuideLauncher, type GuideLauncherProps } from "./GuideLauncher";
export { GuideMenu, type GuideMenuProps } from "./GuideMenu";
export { GuideReply } from "./GuideReply";
export type { AppLinks } from "./appLinks";
export { appLinkSlug } from "../../core/markup/appLinks";
