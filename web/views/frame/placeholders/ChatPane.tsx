import type { Studio } from "../../../core/studio";

/** Holds the chat column until the chat pane is built. */
export function ChatPane(_: { studio: Studio }) {
  return <section className="pane" aria-label="chat" />;
}
