import { MessageCircle } from "lucide-react";
import type { GuidePersona } from "../../core/guide";
import { GuideAvatar } from "./GuideAvatar";
import { useGuideTexts } from "./texts";
import "./guide.css";

export interface GuideLauncherProps {
  guide: GuidePersona | null;
  open: boolean;
  faceSize?: number;
  onToggle: () => void;
}

/** The header's button that opens and closes the guide chat. */
export function GuideLauncher({ guide, open, faceSize = 44, onToggle }: GuideLauncherProps) {
  const t = useGuideTexts();
  const classes = ["qz-guide-launch", open && "open", faceSize >= 64 && "qz-big"].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      title={guide ? t("launchTitle", { name: guide.name }) : t("launchTitleNone")}
      aria-label={t("launch")}
      aria-expanded={open}
      onClick={onToggle}
    >
      <span className="qz-guide-launch-face">
        <GuideAvatar guide={guide} size={faceSize} />
        <span className="qz-guide-launch-mark" aria-hidden>
          <MessageCircle size={11} strokeWidth={2.4} />
        </span>
      </span>
      <span className="qz-guide-launch-text">
        <span className="qz-guide-launch-label">{guide ? t("role") : t("roleNone")}</span>
        <b>{guide ? guide.name : t("none")}</b>
      </span>
    </button>
  );
}
