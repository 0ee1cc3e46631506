import type { Studio } from "../../core/studio";
import { shallowEqual, useStore } from "../kit";
import { useAppText } from "./useAppText";

/** Where the record is kept and how long it is; in a browser, that it is lost on close. */
export function StoreLine({ studio }: { studio: Studio }) {
  const text = useAppText();
  const { browser, path, count } = useStore(
    studio.state,
    (s) => ({ browser: s.runtime === "browser", path: s.storePath, count: s.events.length }),
    shallowEqual,
  );
  if (browser) return <div className="store-line browser">⚠ {text("inMemoryWarning")}</div>;
  return (
    <div className="store-line">
      <span>{text("storedAt")}</span>
      <code>{path ?? "…"}</code>
      <span className="count">{text("eventCount", { count })}</span>
    </div>
  );
}
