// The views the first screen does not show, each fetched apart from the page's
// first script: the stage views other than the first stage's, and the reader.
// Once the first screen is drawn they are all fetched, so a first use is instant.

import { stageViews, type Stage, type StageView } from "../core/studio";
import { splitView } from "./kit";

export const Reader = splitView(() => import("./reader/Reader").then((m) => m.Reader));
export const DocView = splitView(() => import("./stages/DocView").then((m) => m.DocView));
export const PanelList = splitView(() => import("./stages/PanelList").then((m) => m.PanelList));
export const CheckSection = splitView(() => import("./stages/CheckSection").then((m) => m.CheckSection));
export const ArtPanel = splitView(() => import("./art/ArtPanel").then((m) => m.ArtPanel));
export const LetterEditor = splitView(() => import("./lettering/LetterEditor").then((m) => m.LetterEditor));
export const PressView = splitView(() => import("./press/PressView").then((m) => m.PressView));

interface Preloadable {
  preload(): Promise<void>;
}

/** The split views each stage's view draws besides those of the first script. */
const byView: Readonly<Record<StageView, readonly Preloadable[]>> = {
  doc: [DocView],
  tree: [PanelList],
  frames: [],
  check: [CheckSection],
  art: [ArtPanel],
  letter: [LetterEditor],
  press: [PressView],
};

/** Fetches what `stage` draws, so a first screen on that stage is drawn whole. */
export function preloadStage(stage: Stage): Promise<void> {
  return Promise.all(byView[stageViews[stage]].map((view) => view.preload())).then(() => undefined);
}

/** Fetches every split view; a failed fetch is left for the view's first use to try again. */
export function preloadSplitViews(): Promise<void> {
  return Promise.allSettled([Reader, ...Object.values(byView).flat()].map((view) => view.preload())).then(
    () => undefined,
  );
}
