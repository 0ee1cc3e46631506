import { Settings } from "lucide-react";
import { useEffect, useRef } from "react";
import { EscapeListener } from "../kit";
import { useShellTexts } from "./shellTexts";

/** Stacking level of the account menu; Escape goes to the topmost overlay. */
const menuLayer = 11;

export interface AccountMenuProps {
  onSettings: () => void;
  onClose: () => void;
}

/** The account footer's open menu, over a transparent backdrop that closes it. */
export function AccountMenu({ onSettings, onClose }: AccountMenuProps) {
  const t = useShellTexts();
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), []);
  return (
    <>
      <EscapeListener onEscape={onClose} layer={menuLayer} />
      <div className="qz-backdrop" onClick={onClose} />
      <div className="qz-menu" role="menu">
        <button
          ref={first}
          type="button"
          role="menuitem"
          className="qz-menu-item"
          onClick={() => {
            onSettings();
            onClose();
          }}
        >
          <Settings size={15} aria-hidden="true" />
          {t("settings")}
        </button>
      </div>
    </>
  );
}
