import { createContext, useContext, useMemo, type ReactNode } from "react";
import type { GuidePersona } from "../../core/guide";

export interface GuideKit {
  /** Guide ids offered in the menu, in order. */
  readonly choices: readonly string[];
  readonly personaOf: (id: string) => GuidePersona | null;
  /** Guide id → face image address; a guide without one is drawn as a coloured circle. */
  readonly images: Readonly<Record<string, { face: string }>>;
}

const noGuides: GuideKit = { choices: [], personaOf: () => null, images: {} };

const GuideKitContext = createContext<GuideKit>(noGuides);

export function GuideKitProvider({ choices, personaOf, images, children }: GuideKit & { children?: ReactNode }) {
  const value = useMemo(() => ({ choices, personaOf, images }), [choices, personaOf, images]);
  return <GuideKitContext.Provider value={value}>{children}</GuideKitContext.Provider>;
}

export function useGuideKit(): GuideKit {
  return useContext(GuideKitContext);
}
