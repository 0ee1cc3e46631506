import type { KitTable } from "../lookup";

/** The frame's sidebar and account footer. */
export const shellTexts: KitTable = {
  ja: {
    guest: "ゲスト",
    settings: "設定…",
    resize: "サイドバーの幅",
    collapse: "サイドバーを畳む",
    collapseWithShortcut: "サイドバーを畳む（⌘B）",
    open: "サイドバーを開く",
    openWithShortcut: "サイドバーを開く（⌘B）",
  },
  en: {
    guest: "Guest",
    settings: "Settings…",
    resize: "Sidebar width",
    collapse: "Collapse sidebar",
    collapseWithShortcut: "Collapse sidebar (⌘B)",
    open: "Open sidebar",
    openWithShortcut: "Open sidebar (⌘B)",
  },
};
