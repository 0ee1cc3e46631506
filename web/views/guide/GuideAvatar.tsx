import type { GuidePersona } from "../../core/guide";

/** The guide's face: a coloured circle with its glyph ("✦" without a guide). */
export function GuideAvatar({ guide, size = 22 }: { guide: GuidePersona | null; size?: number }) {
  return (
    <span
      className={guide ? "qz-guide-avatar" : "qz-guide-avatar qz-none"}
      aria-hidden
      style={{
        width: size,
        height: size,
        fontSize: Math.round(size * 0.5),
        ...(guide ? { background: guide.color } : {}),
      }}
    >
      {guide ? guide.glyph : "✦"}
    </span>
  );
}
