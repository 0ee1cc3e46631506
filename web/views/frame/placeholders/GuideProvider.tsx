import type { ReactNode } from "react";
import type { GuideChat } from "../../../core/guide";

/** Stands in for the guide chat's provider until it is built. */
export function GuideProvider({ children }: { guideChat: GuideChat; children: ReactNode }) {
  return children;
}
