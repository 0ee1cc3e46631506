// What each view of a page adds to the drawing: plates, letters, the marks on
// a panel and its flag badge; and which art image a panel shows.

import { artKey } from "../art";
import { issuePanels, type Issue } from "../check";
import { cameraLabel, shotLabel } from "../labels";
import type { Character, Panel } from "../nemu";
import type { StageView } from "../studio/state";
import { textOf, type Lang } from "../texts";

export interface ViewTraits {
  /** Layers drawn as grey plates. */
  readonly plates: boolean;
  readonly letters: boolean;
  readonly marks: "none" | "reading" | "camera" | "tree";
  readonly flags: boolean;
  /** The page number below the page stays visible. */
  readonly overflowVisible: boolean;
}

const plain: ViewTraits = { plates: false, letters: true, marks: "none", flags: false, overflowVisible: false };

export const viewTraits: Readonly<Record<StageView, ViewTraits>> = Object.freeze({
  doc: plain,
  tree: { ...plain, marks: "tree" },
  frames: { ...plain, letters: false, marks: "reading" },
  check: { ...plain, letters: false, marks: "reading", flags: true },
  art: { ...plain, plates: true, marks: "camera" },
  letter: { ...plain, plates: true },
  press: { ...plain, overflowVisible: true },
});

/** Below this panel width in px the marks stay empty. */
export const marksMinWidth = 72;
/** Below this panel width in px the camera mark names only the shot. */
export const fullCameraMinWidth = 124;

/** The camera mark for a panel drawn `widthPx` wide. */
export function cameraText(camera: Panel["camera"], widthPx: number, lang: Lang): string {
  if (!(widthPx >= marksMinWidth)) return "";
  return widthPx < fullCameraMinWidth ? shotLabel(camera.shot, lang) : cameraLabel(camera, lang);
}

export interface PanelMark {
  readonly kind: "readno" | "cam";
  readonly text: string;
}

export interface MarkInput {
  readonly panel: Panel;
  readonly readingNo: number;
  readonly widthPx: number;
  /** Character id → name; "" for an id without a character. */
  readonly nameOf: (id: string) => string;
  readonly lang: Lang;
}

/** The marks a view puts on a panel, in drawing order. */
export function panelMarks(view: StageView, input: MarkInput): PanelMark[] {
  const { panel, widthPx, lang } = input;
  switch (viewTraits[view].marks) {
    case "none":
      return [];
    case "reading":
      return [{ kind: "readno", text: String(input.readingNo) }];
    case "camera":
      return [{ kind: "cam", text: cameraText(panel.camera, widthPx, lang) }];
    case "tree": {
      const marks: PanelMark[] = [{ kind: "cam", text: cameraText(panel.camera, widthPx, lang) }];
      if (!(widthPx >= marksMinWidth)) return marks;
      const cast = (panel.chars ?? []).map((figure) => input.nameOf(figure.ref));
      if (cast.length > 0) marks.push({ kind: "cam", text: cast.join("・") });
      else if (panel.bg) marks.push({ kind: "cam", text: textOf("backgroundOnly", lang) });
      if (panel.weight !== null && panel.weight !== undefined) {
        marks.push({ kind: "cam", text: `weight ${panel.weight}` });
      }
      return marks;
    }
  }
}

/** A lookup of character names; an unknown id gives "". */
export function characterNames(characters: readonly Pick<Character, "id" | "name">[]): (id: string) => string {
  const names = new Map(characters.map((c) => [c.id, c.name]));
  return (id) => names.get(id) ?? "";
}

/** Panel label → how many of the issues name it. */
export function flagCounts(issues: readonly Issue[]): ReadonlyMap<string, number> {
  const counts = new Map<string, number>();
  for (const issue of issues) {
    for (const label of issuePanels(issue)) counts.set(label, (counts.get(label) ?? 0) + 1);
  }
  return counts;
}

export interface ArtChoice {
  readonly art: Readonly<Record<string, string>>;
  readonly artUrls: Readonly<Record<string, string>>;
  readonly artWorkId: string | undefined;
  readonly artRough: boolean;
}

/** The image a panel shows: the preferred kind of art, else the other kind. */
export function artUrlFor(label: string, choice: ArtChoice): string | undefined {
  const workId = choice.artWorkId ?? "";
  const order = choice.artRough ? [true, false] : [false, true];
  for (const rough of order) {
    const key = artKey(workId, label, rough);
    const sha = Object.hasOwn(choice.art, key) ? choice.art[key] : undefined;
    if (sha !== undefined && Object.hasOwn(choice.artUrls, sha)) return choice.artUrls[sha];
  }
  return undefined;
}
