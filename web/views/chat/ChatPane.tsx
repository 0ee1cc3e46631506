import type { Studio } from "../../core/studio";
import { Composer } from "./Composer";
import { MessageList } from "./MessageList";
import "./chat.css";

/** The studio chat: messages with their gauges, flags and proposals, and the composer. */
export function ChatPane({ studio }: { studio: Studio }) {
  return (
    <section className="pane chat">
      <MessageList studio={studio} />
      <Composer studio={studio} />
    </section>
  );
}
