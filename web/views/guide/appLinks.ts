import type { AppLinkPlace } from "../../core/markup/appLinks";

/** What a Markdown view may do with the links of its owner's scheme. */
export interface AppLinks extends AppLinkPlace {
  /** Whether a slug names something the owner can open. */
  has: (slug: string) => boolean;
  open: (slug: string) => void;
  /** A reason text when the link is shown disabled. */
  disabled?: (slug: string) => string | null | undefined;
  /** Actions for the bare targets "<scheme>:handoff" and "<scheme>:feedback". */
  handoff?: () => void;
  feedback?: () => void;
}
