import { useEffect, useRef } from "react";
import { EscapeListener } from "../kit";
import { GuideAvatar } from "./GuideAvatar";
import { useGuideKit } from "./GuideKitProvider";
import { useGuideTexts } from "./texts";

export interface GuideMenuProps {
  current: string;
  top: number;
  left: number;
  onClose: () => void;
  onPick: (id: string) => void;
}

/** Stacking level of the menu: above the guide chat window, so Escape closes the menu first. */
const menuLayer = 100;

/** The guides to choose from, over a full-window overlay that closes it. */
export function GuideMenu({ current, top, left, onClose, onPick }: GuideMenuProps) {
  const t = useGuideTexts();
  const { choices, personaOf } = useGuideKit();
  const currentItem = useRef<HTMLButtonElement>(null);
  useEffect(() => currentItem.current?.focus(), []);
  return (
    <div className="qz-guide-menu-overlay" onClick={onClose}>
      <EscapeListener layer={menuLayer} onEscape={onClose} />
      <div
        className="qz-guide-menu"
        role="menu"
        style={{ top, left, maxHeight: window.innerHeight - (top + 8) }}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="qz-guide-menu-note">{t("menuNote")}</div>
        {choices.map((id) => {
          const persona = personaOf(id);
          const on = id === current;
          return (
            <button
              key={id}
              ref={on ? currentItem : undefined}
              type="button"
              role="menuitemradio"
              aria-checked={on}
              className={on ? "qz-guide-menu-item on" : "qz-guide-menu-item"}
              onClick={() => {
                onClose();
                onPick(id);
              }}
            >
              <GuideAvatar guide={persona} size={56} />
              <span className="qz-guide-text">
                <b>{persona ? persona.name : t("none")}</b>
                <span className="qz-guide-intro">{persona ? persona.intro : t("noneIntro")}</span>
                {persona && <span className="qz-guide-sample">{t("sample", { text: persona.sample })}</span>}
              </span>
              {on && <span className="qz-guide-menu-check">✓</span>}
            </button>
          );
        })}
      </div>
    </div>
  );
}
