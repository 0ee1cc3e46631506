import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { useAppText } from "./useAppText";

/** The studio's one error, shown as plain text until it is closed or replaced. */
export function ErrorLine({ studio }: { studio: Studio }) {
  const text = useAppText();
  const error = useStore(studio.state, (s) => s.error);
  if (error === null) return null;
  return (
    <div className="error-line" role="alert">
      <span className="text">⚠ {error}</span>
      <button type="button" onClick={() => studio.dismissError()}>
        {text("close")}
      </button>
    </div>
  );
}
