import { ArrowUp, RotateCcw, X } from "lucide-react";
import { useEffect, useState, type FormEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { guideMenuPosition, type GuideChat, type GuidePersona } from "../../core/guide";
import { EscapeListener, isSendKey, useStickToBottom, useStore } from "../kit";
import type { AppLinks } from "./appLinks";
import { GuideAvatar } from "./GuideAvatar";
import { GuideMenu } from "./GuideMenu";
import { GuideReply } from "./GuideReply";
import { loadMarkdownView } from "./loadMarkdownView";
import { useGuideTexts } from "./texts";
import "./guide.css";

export interface GuideChatPanelProps {
  chat: GuideChat;
  guide: GuidePersona | null;
  current: string;
  onPickGuide: (id: string) => void;
  appLinks?: AppLinks;
  starters: readonly string[];
  /** Shown above the messages while there are none. */
  top?: ReactNode;
  /** Shown under the messages. */
  bottom?: ReactNode;
}

/** Stacking level of the guide chat window (over the reader). */
const windowLayer = 95;

/**
 * The floating guide chat. It stays mounted and draws nothing while closed,
 * so the typed question survives closing and reopening.
 */
export function GuideChatPanel({
  chat,
  guide,
  current,
  onPickGuide,
  appLinks,
  starters,
  top,
  bottom,
}: GuideChatPanelProps) {
  const t = useGuideTexts();
  const state = useStore(chat.state);
  const [input, setInput] = useState("");
  const [menu, setMenu] = useState<{ top: number; left: number } | null>(null);
  const { ref: bodyRef, onScroll: onBodyScroll } = useStickToBottom(state.open ? state.messages.length : -1);
  // Answers are drawn as Markdown: fetch its renderer as soon as the window opens.
  useEffect(() => {
    if (state.open) void loadMarkdownView();
  }, [state.open]);
  if (!state.open) return null;

  const blank = input.trim() === "";
  const submit = () => {
    if (blank) return;
    setInput("");
    void chat.send(input);
  };
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    submit();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (isSendKey(event) && !event.shiftKey) {
      event.preventDefault();
      submit();
    }
  };
  const toggleMenu = (event: MouseEvent<HTMLButtonElement>) => {
    if (menu) return setMenu(null);
    const rect = event.currentTarget.getBoundingClientRect();
    setMenu(guideMenuPosition(rect, window.innerWidth));
  };

  const empty = state.messages.length === 0;
  return (
    <aside className="qz-guide-chat" aria-label={t("launch")}>
      <EscapeListener layer={windowLayer} onEscape={chat.close} />
      <div className="qz-guide-chat-head">
        <button
          type="button"
          className={menu ? "qz-guide-switcher open" : "qz-guide-switcher"}
          aria-haspopup="menu"
          aria-expanded={menu !== null}
          title={t("switchHint")}
          onClick={toggleMenu}
        >
          <GuideAvatar guide={guide} size={84} />
          <span className="qz-guide-switcher-text">
            <b>{guide ? guide.name : t("fallbackName")}</b>
            <span className="qz-guide-switcher-intro">{guide?.intro ?? ""}</span>
            <span className="qz-guide-switcher-line">
              {t("switchRole")} · <u>{t("switchAction")}</u> {menu ? "▴" : "▾"}
            </span>
          </span>
        </button>
        <button type="button" className="qz-icon-btn" title={t("reset")} aria-label={t("reset")} onClick={chat.reset}>
          <RotateCcw size={14} />
        </button>
        <button
          type="button"
          className="qz-icon-btn"
          title={t("closeHint")}
          aria-label={t("close")}
          onClick={chat.close}
        >
          <X size={15} />
        </button>
      </div>
      <div className="qz-guide-chat-body" ref={bodyRef} onScroll={onBodyScroll}>
        {empty && top}
        {empty && (
          <div className="qz-guide-starters">
            {starters.map((question) => (
              <button key={question} type="button" className="qz-chip" onClick={() => void chat.send(question)}>
                {question}
              </button>
            ))}
          </div>
        )}
        {state.messages.map((message) =>
          message.role === "user" ? (
            <div key={message.id} className="qz-msg qz-user">
              {message.text}
            </div>
          ) : (
            <GuideReply key={message.id} text={message.text} appLinks={appLinks} />
          ),
        )}
        {bottom}
      </div>
      <form className="qz-guide-chat-input" onSubmit={onSubmit}>
        <textarea
          rows={2}
          value={input}
          placeholder={t("placeholder")}
          aria-label={t("input")}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={onKeyDown}
        />
        <button type="submit" className="qz-round" aria-label={t("send")} disabled={blank}>
          <ArrowUp size={16} strokeWidth={2.4} />
        </button>
      </form>
      {menu && (
        <GuideMenu
          current={current}
          top={menu.top}
          left={menu.left}
          onClose={() => setMenu(null)}
          onPick={onPickGuide}
        />
      )}
    </aside>
  );
}
