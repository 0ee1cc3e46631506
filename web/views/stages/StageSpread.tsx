import { useCallback } from "react";
import type { Point } from "../../core/nemu";
import { type LetterRef, type StageView, type Studio, type StudioState } from "../../core/studio";
import { shallowEqual, useStore } from "../kit";
import { SpreadView } from "../page/SpreadView";

/** The stage pane's pages are at most this tall. */
const maxPageHeight = 360;

const spreadOf = (s: StudioState) => ({
  nemu: s.nemu,
  spread: s.spread,
  twoPage: s.twoPage,
  panel: s.panel,
  spot: s.spot,
  report: s.report,
  art: s.art,
  artUrls: s.artUrls,
  letter: s.letter,
  stage: s.stage,
});

/** The current spread drawn in the stage's view; letters move only in the lettering stage. */
export function StageSpread({ studio, view }: { studio: Studio; view: StageView }) {
  const s = useStore(studio.state, spreadOf, shallowEqual);
  const pickPanel = useCallback((id: string) => studio.selectPanel(id), [studio]);
  const pickLetter = useCallback((ref: LetterRef) => studio.selectLetter(ref), [studio]);
  const moveLetter = useCallback(
    (ref: LetterRef, at: Point) => studio.changeLetter(ref, { kind: "place", at }),
    [studio],
  );
  return (
    <SpreadView
      pages={s.nemu.pages}
      characters={s.nemu.characters}
      spread={s.spread}
      twoPage={s.twoPage}
      direction={s.nemu.meta.direction}
      pageSize={s.nemu.meta.pageSize}
      writingMode={s.nemu.meta.writingMode}
      view={view}
      maxHeight={maxPageHeight}
      selectedPanel={s.panel}
      spotPanel={s.spot}
      report={s.report}
      art={s.art}
      artWorkId={s.nemu.id}
      artUrls={s.artUrls}
      artRough={s.stage === "rough"}
      letter={s.letter}
      onPickPanel={pickPanel}
      onPickLetter={pickLetter}
      onMoveLetter={s.stage === "letter" ? moveLetter : undefined}
    />
  );
}
