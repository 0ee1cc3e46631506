import type { KitTable } from "../lookup";

/** The update banner's texts. */
export const settingsTexts: KitTable = {
  ja: {
    updateAvailable: "新しい版 {version} があります。",
    updateInstall: "更新して再起動",
    updateDownloading: "ダウンロード中…",
    updateDownloadingProgress: "ダウンロード中…（{percent}%）",
    updateFailed: "更新に失敗しました: {detail}",
  },
  en: {
    updateAvailable: "Version {version} is available.",
    updateInstall: "Update and restart",
    updateDownloading: "Downloading…",
    updateDownloadingProgress: "Downloading… ({percent}%)",
    updateFailed: "The update failed: {detail}",
  },
};
