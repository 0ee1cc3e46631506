import type { Studio } from "../../core/studio";
import { languageNames, textOf, type Lang } from "../../core/texts";
import { useLocale } from "../kit";
import { useAppText } from "./useAppText";

const langs: readonly Lang[] = ["ja", "en"];

/**
 * The switch's tooltip names it in every language, as its buttons do, so it
 * reads the same before and after a switch: the window keeps showing a
 * tooltip while the pointer rests, and would otherwise show the old
 * language's over the new.
 */
const tooltip = langs.map((lang) => textOf("language", lang)).join(" / ");

export function LanguageSwitch({ studio }: { studio: Studio }) {
  const text = useAppText();
  const current = useLocale().locale;
  return (
    <div className="langswitch" role="group" title={tooltip} aria-label={text("language")}>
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
