import { useCallback } from "react";
import { fillText, type AppTextKey, type FillValues, type Lang } from "../../core/texts";
import { useLocale } from "../kit";

/** The studio's texts in the language the frame gives the kit. */
export function useAppText(): (key: AppTextKey, values?: FillValues) => string {
  const lang = useLocale().locale as Lang;
  return useCallback((key, values = {}) => fillText(key, values, lang), [lang]);
}
