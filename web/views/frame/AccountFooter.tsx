import { useCallback, useRef, useState } from "react";
import { AccountMenu } from "./AccountMenu";
import { useShellTexts } from "./shellTexts";

export interface AccountFooterProps {
  /** The avatar's letter while nobody is signed in. */
  fallbackInitial: string;
  onSettings: () => void;
}

/** The sidebar's foot: the guest's account button and its menu. */
export function AccountFooter({ fallbackInitial, onSettings }: AccountFooterProps) {
  const t = useShellTexts();
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => {
    setOpen(false);
    button.current?.focus();
  }, []);
  const name = t("guest");
  return (
    <div className="qz-side-foot">
      <button
        ref={button}
        type="button"
        className="qz-account"
        aria-haspopup="menu"
        aria-expanded={open}
        title={name}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="qz-avatar" aria-hidden="true">
          {fallbackInitial}
        </span>
        <span className="qz-who">
          <span className="qz-name">{name}</span>
          <span className="qz-sub" />
        </span>
      </button>
      {open ? <AccountMenu onSettings={onSettings} onClose={close} /> : null}
    </div>
  );
}
