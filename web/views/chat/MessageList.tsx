import { useLayoutEffect, useRef } from "react";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { ChatMessageView } from "./ChatMessageView";

/** The chat's messages; jumps to the end whenever their number changes, wherever the reader had scrolled. */
export function MessageList({ studio }: { studio: Studio }) {
  const messages = useStore(studio.state, (s) => s.messages);
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (box.current) box.current.scrollTop = box.current.scrollHeight;
  }, [messages.length]);
  return (
    <div className="messages" ref={box}>
      {messages.map((message) => (
        <ChatMessageView key={message.id} message={message} studio={studio} />
      ))}
    </div>
  );
}
