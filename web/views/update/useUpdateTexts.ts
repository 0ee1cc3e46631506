import { settingsTexts, kitTexts } from "../kit";
import type { AppUpdateState } from "../../core/update";

const useSettingsTexts = kitTexts("settings", settingsTexts);

export interface UpdateTexts {
  installLabel(state: Pick<AppUpdateState, "installing" | "progress">): string;
  availableText(state: Pick<AppUpdateState, "available">): string;
  /** The failure text of an install that failed, else null; failed checks are never shown. */
  errorText(state: Pick<AppUpdateState, "error">): string | null;
}

/** The banner's texts in the kit's current locale. */
export function useUpdateTexts(): UpdateTexts {
  const t = useSettingsTexts();
  return {
    installLabel: ({ installing, progress }) => {
      if (!installing) return t("updateInstall");
      if (progress === null) return t("updateDownloading");
      return t("updateDownloadingProgress", { percent: Math.round(progress * 100) });
    },
    availableText: ({ available }) => t("updateAvailable", { version: available?.version ?? "" }),
    errorText: ({ error }) => (error?.kind === "install" ? t("updateFailed", { detail: error.detail }) : null),
  };
}
