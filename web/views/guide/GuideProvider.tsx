import type { ReactNode } from "react";
import { guides } from "../../core/guide";
import { GuideKitProvider } from "./GuideKitProvider";
import { guidePersona } from "./persona";

const choices = guides.map((g) => g.id);
const noImages = {};

/** The three guides for the kit's guide components; goes inside the locale provider, around the shell. */
export function GuideProvider({ children }: { children?: ReactNode }) {
  return (
    <GuideKitProvider choices={choices} personaOf={guidePersona} images={noImages}>
      {children}
    </GuideKitProvider>
  );
}
