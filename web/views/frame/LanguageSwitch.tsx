import type { Studio } from "../../core/studio";
import { languageNames, type Lang } from "../../core/texts";
import { useLocale } from "../kit";
import { useAppText } from "./useAppText";

const langs: readonly Lang[] = ["ja", "en"];

export function LanguageSwitch({ studio }: { studio: Studio }) {
  const text = useAppText();
  const current = useLocale().locale;
  return (
    <div className="langswitch" role="group" title={text("language")} aria-label={text("language")}>
      {langs.map((lang) => (
        <button
          key={lang}
          type="button"
          lang={lang}
          className={lang === current ? "on" : undefined}
          aria-pressed={lang === current}
          onClick={() => studio.setLang(lang)}
        >
          {languageNames[lang]}
        </button>
      ))}
    </div>
  );
}
