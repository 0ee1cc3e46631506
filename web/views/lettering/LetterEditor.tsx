import { letterListOf, sameLetter, oneLine } from "../../core/letterList";
import { findLetter, visiblePageOf, type Studio } from "../../core/studio";
import { InlineMarkup } from "../chat";
import { useStore } from "../kit";
import { useAppText } from "../frame/useAppText";
import { LetterFields } from "./LetterFields";
import "./lettering.css";

/** The visible page's balloons and sound effects, and the editor of the selected one. */
export function LetterEditor({ studio }: { studio: Studio }) {
  const t = useAppText();
  const page = useStore(studio.state, visiblePageOf);
  const selected = useStore(studio.state, (s) => s.letter);
  // Looked up over the whole work: the letter may sit on a page not shown.
  const letter = useStore(studio.state, (s) => (s.letter === null ? null : findLetter(s.nemu, s.letter)));
  if (page === null) return null;
  const list = letterListOf(page);
  return (
    <>
      <h4>{t("letterCount", { page: page.page, count: list.length })}</h4>
      <div className="hint">
        <InlineMarkup text={t("letterDragHint")} />
      </div>
      {list.length === 0 ? <div className="hint">{t("noLetters")}</div> : null}
      {list.map(({ ref, text }) => (
        <button
          key={`${ref.label}:${ref.kind}:${ref.index}`}
          type="button"
          className={sameLetter(ref, selected) ? "flagrow on" : "flagrow"}
          onClick={() => studio.selectLetter(ref)}
        >
          <b>{ref.label}</b> {ref.kind === "sfx" ? t("sfxTag") : ""}
          {oneLine(text)}
        </button>
      ))}
      {selected === null ? (
        <div className="hint">{t("tapLetterToEdit")}</div>
      ) : letter !== null ? (
        <LetterFields
          // One editor per letter: leaving a letter takes its unsent text with it.
          key={`${selected.pageNo}:${selected.label}:${selected.kind}:${selected.index}`}
          studio={studio}
          letterRef={selected}
          letter={letter}
        />
      ) : null}
    </>
  );
}
