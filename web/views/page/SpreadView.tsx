import type { CheckReport } from "../../core/check";
import type { Character, Direction, NemuPage, PageSize, WritingMode } from "../../core/nemu";
import { fitPageSize, paperFor } from "../../core/paper";
import { pageIssues, shownSlots } from "../../core/render";
import type { StageView } from "../../core/studio";
import { useElementSize } from "../kit";
import { PageView, type PageShared } from "./PageView";

export interface SpreadViewProps extends PageShared {
  /** The work's pages. */
  readonly pages: readonly NemuPage[];
  /** The work's characters (cast names in the tree marks). */
  readonly characters: readonly Character[];
  /** Index of the current spread. */
  readonly spread: number;
  /** Facing pages (true) or single pages. */
  readonly twoPage: boolean;
  /** The work's reading direction. */
  readonly direction: Direction;
  /** The work's page size name. */
  readonly pageSize: PageSize;
  /** The work's writing mode. */
  readonly writingMode: WritingMode;
  /** The stage view every page is drawn in. */
  readonly view: StageView;
  /** The largest page height in px. */
  readonly maxHeight: number;
  /** The check report, for the pages' flag badges. */
  readonly report?: CheckReport;
}

/** The current spread at the largest size that fits the container's width and `maxHeight`. */
export function SpreadView(props: SpreadViewProps) {
  const [measure, { width }] = useElementSize();
  const paper = paperFor(props.pageSize);
  const slots = shownSlots(props.pages, props.spread, props.twoPage, props.direction);
  const size = fitPageSize(paper, width, props.maxHeight, props.twoPage ? 2 : 1);
  return (
    <div className="spread-box" ref={measure}>
      {width > 0 ? (
        <div className="spread">
          {slots.map((page, i) => (
            <PageView
              key={`slot-${i}`}
              page={page}
              characters={props.characters}
              view={props.view}
              size={size}
              paper={paper}
              writingMode={props.writingMode}
              selectedPanel={props.selectedPanel ?? null}
              spotPanel={props.spotPanel ?? null}
              issues={pageIssues(props.report, page?.page)}
              art={props.art}
              artUrls={props.artUrls}
              artWorkId={props.artWorkId}
              artRough={props.artRough === true}
              letter={props.letter ?? null}
              onPickPanel={props.onPickPanel}
              onPickLetter={props.onPickLetter}
              onMoveLetter={props.onMoveLetter}
            />
          ))}
        </div>
      ) : null}
    </div>
  );
}
