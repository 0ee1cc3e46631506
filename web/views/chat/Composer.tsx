import { useCallback, useState, type FormEvent, type KeyboardEvent } from "react";
import type { Studio } from "../../core/studio";
import { textOf } from "../../core/texts";
import { isSendKey } from "../kit";
import { ComposerContext } from "./ComposerContext";
import { useLang } from "./lang";

/**
 * Where the user talks to the studio. The typed text lives here alone, so a
 * keystroke re-renders neither the messages nor the pages.
 */
export function Composer({ studio }: { studio: Studio }) {
  const lang = useLang();
  const [text, setText] = useState("");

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
        <textarea
          rows={2}
          value={text}
          placeholder={`${textOf("composerHint", lang)}\n${textOf("composerExample", lang)}`}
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
