import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { balloonTypeLabels, tailLabels } from "../../core/labels";
import { balloonTypes, tailDirections, type TailDirection } from "../../core/nemu";
import type { Letter, LetterRef, Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { InlineMarkup } from "../chat";
import { useLocale } from "../kit";
import { useAppText } from "../frame/useAppText";
import { ChipField } from "./ChipField";

export interface LetterFieldsProps {
  studio: Studio;
  letterRef: LetterRef;
  letter: Letter;
}

/**
 * The selected letter's text, and a balloon's type and tail. Typing changes
 * only the pending text; it is recorded on leaving the field, or — when
 * another letter is picked first — as this editor goes, for this letter.
 */
export function LetterFields({ studio, letterRef, letter }: LetterFieldsProps) {
  const t = useAppText();
  const lang = useLocale().locale as Lang;
  const stored = letter.text;
  const [text, setText] = useState(stored);
  const [shownStored, setShownStored] = useState(stored);
  // A stored change of this letter's text replaces what is pending.
  if (shownStored !== stored) {
    setShownStored(stored);
    setText(stored);
  }

  // What the unmount flush needs, read when it runs rather than when it was set up.
  const latest = useRef({ text, stored, sent: null as string | null });
  useLayoutEffect(() => {
    latest.current.text = text;
    latest.current.stored = stored;
  });

  const send = () => {
    const now = latest.current;
    if (now.text === now.stored) return;
    now.sent = now.text;
    void studio.changeLetter(letterRef, { kind: "text", text: now.text });
  };

  useEffect(() => {
    const now = latest.current;
    return () => {
      // Unsent text goes with the letter it was typed for, once.
      if (now.text !== now.stored && now.text !== now.sent) {
        void studio.changeLetter(letterRef, { kind: "text", text: now.text });
      }
    };
  }, [studio, letterRef]);

  const kindText = t(letterRef.kind === "sfx" ? "sfxWord" : "balloon");
  const balloon = letterRef.kind === "balloon" && "type" in letter ? letter : null;
  return (
    <>
      <h4>{t("balloonOf", { panel: letterRef.label, kind: kindText, index: letterRef.index + 1 })}</h4>
      <div className="card sel">
        <label className="field">
          <span className="k">{t("speech")}</span>
          <textarea rows={3} value={text} onChange={(e) => setText(e.target.value)} onBlur={send} />
        </label>
        <div className="hint">
          <InlineMarkup text={t("lineBreaksAreYours")} />
        </div>
        {balloon !== null && balloon.type ? (
          <>
            <ChipField
              caption={t("balloonType")}
              chips={balloonTypes.map((type) => ({ value: type, label: balloonTypeLabels[type][lang] }))}
              current={balloon.type}
              onPick={(type) => void studio.changeLetter(letterRef, { kind: "type", type })}
            />
            <ChipField<TailDirection | null>
              caption={t("balloonTail")}
              chips={[
                { value: null, label: t("noTail") },
                ...tailDirections.map((tail) => ({ value: tail, label: tailLabels[tail][lang] })),
              ]}
              current={balloon.tail ?? null}
              onPick={(tail) => void studio.changeLetter(letterRef, { kind: "tail", tail })}
            />
            <div className="hint">
              <InlineMarkup text={t("shapeCarriesStrength")} />
            </div>
          </>
        ) : null}
      </div>
    </>
  );
}
