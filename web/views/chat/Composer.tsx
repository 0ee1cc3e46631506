import { useCallback, useState, type FormEvent, type KeyboardEvent } from "react";
import type { Studio } from "../../core/studio";
import { textOf } from "../../core/texts";
import { isSendKey } from "../kit";
import { ComposerContext } from "./ComposerContext";
import { useLang } from "./lang";
import { useGrowingField } from "./useGrowingField";

/**
 * Where the user talks to the studio. The typed text lives here alone, so a
 * keystroke re-renders neither the messages nor the pages.
 */
export function Composer({ studio }: { studio: Studio }) {
  const lang = useLang();
  const [text, setText] = useState("");
  const placeholder = `${textOf("composerHint", lang)}\n${textOf("composerExample", lang)}`;
  // An empty field is as tall as its placeholder, so no line of it is cut.
  const shown = text === "" ? placeholder : text;
  const [mirror, field] = useGrowingField();

  // Emptied first; `say` trims the line and ignores a blank one.
  const send = useCallback(
    (line: string) => {
      setText("");
      void studio.say(line);
    },
    [studio],
  );

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (isSendKey(event) && !event.shiftKey) {
      event.preventDefault();
      send(text);
    }
  };
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    send(text);
  };

  return (
    <form className="composer" onSubmit={onSubmit}>
      <ComposerContext studio={studio} onSend={send} />
      {/* The field lays itself out on its own: a keystroke never re-lays the messages above. */}
      <div className="composer-field">
        {/* A trailing line break starts a line the mirror shows only with something after it. */}
        <div className="composer-mirror" aria-hidden="true" ref={mirror}>{`${shown}\u200b`}</div>
        <textarea
          rows={2}
          ref={field}
          value={text}
          placeholder={placeholder}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      <div className="composer-bar">
        <span>{textOf("attachSheet", lang)}</span>
        <span className="spacer" />
        <button type="submit">{textOf("send", lang)}</button>
      </div>
    </form>
  );
}
