import type { Lang } from "../../core/texts";
import { useLocale } from "../kit";

/** The interface language the frame's locale provider passes down (the studio's). */
export function useLang(): Lang {
  return useLocale().locale;
}
