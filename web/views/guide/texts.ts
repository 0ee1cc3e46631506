import { guideTexts, kitTexts } from "../kit";

/** The guide namespace's texts in the kit's current locale. */
export const useGuideTexts = kitTexts("guide", guideTexts);
