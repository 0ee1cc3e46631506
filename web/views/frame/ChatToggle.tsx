import { MessageSquare } from "lucide-react";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { useAppText } from "./useAppText";

export function ChatToggle({ studio }: { studio: Studio }) {
  const text = useAppText();
  const shown = useStore(studio.state, (s) => s.chat);
  return (
    <button
      type="button"
      className="icon-btn chat-toggle"
      aria-pressed={shown}
      aria-label={text("chatPane")}
      title={text(shown ? "hideChat" : "showChat")}
      onClick={() => studio.toggleChat()}
    >
      <MessageSquare size={16} aria-hidden="true" />
    </button>
  );
}
