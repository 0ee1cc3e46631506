import { guideById, type GuidePersona } from "../../core/guide";

/** The guide's persona in the language current now; asked for whenever needed, never kept. */
export function guidePersona(id: string): GuidePersona | null {
  return guideById(id);
}
