import { useMemo, useRef } from "react";
import type { Issue } from "../../core/check";
import type { Character, NemuPage, Point, WritingMode } from "../../core/nemu";
import type { Paper } from "../../core/paper";
import {
  artUrlFor,
  characterNames,
  flagCounts,
  frameViewBoxHeight,
  pageFontShare,
  pagePlan,
  viewTraits,
} from "../../core/render";
import type { LetterRef, StageView } from "../../core/studio";
import { textOf } from "../../core/texts";
import { useLocale } from "../kit";
import { LetterView } from "./LetterView";
import { PanelView } from "./PanelView";
import "./page.css";

/** What a page shows and reports beyond its own drawing; the spread view passes these on. */
export interface PageShared {
  /** Highlighted panels (ids). */
  readonly selectedPanel?: string | null;
  readonly spotPanel?: string | null;
  /** Art key → SHA-256, and SHA-256 → image URL. */
  readonly art?: Readonly<Record<string, string>>;
  readonly artUrls?: Readonly<Record<string, string>>;
  /** The work id the art keys start with. */
  readonly artWorkId?: string;
  /** Prefer rough art over final art. */
  readonly artRough?: boolean;
  /** The selected letter. */
  readonly letter?: LetterRef | null;
  /** A panel was clicked (or Enter/Space on it); makes panels clickable. */
  readonly onPickPanel?: (panelId: string) => void;
  /** A letter was pressed. */
  readonly onPickLetter?: (ref: LetterRef) => void;
  /** A letter was dropped at a new anchor (panel-box fractions); makes letters movable. May return the edit's promise. */
  readonly onMoveLetter?: (ref: LetterRef, at: Point) => unknown;
}

export interface PageViewProps extends PageShared {
  /** The page; null draws the blank slot. */
  readonly page: NemuPage | null;
  /** The work's characters, for cast names in the tree marks. */
  readonly characters: readonly Character[];
  /** Which stage view draws the page. */
  readonly view: StageView;
  /** Page size in CSS pixels. */
  readonly size: { readonly pw: number; readonly ph: number };
  /** The work's paper (frame view box height). */
  readonly paper: Paper;
  /** The work's writing mode. */
  readonly writingMode: WritingMode;
  /** The page's check issues, for flag badges in the check view. */
  readonly issues?: readonly Issue[];
}

const noIssues: readonly Issue[] = [];

export function PageView(props: PageViewProps) {
  const { page, view, size } = props;
  const lang = useLocale().locale;
  const pageRef = useRef<HTMLDivElement>(null);
  const panels = page?.panels;
  const plan = useMemo(() => (panels ? pagePlan(panels) : null), [panels]);
  const nameOf = useMemo(() => characterNames(props.characters), [props.characters]);
  const flags = useMemo(() => flagCounts(props.issues ?? noIssues), [props.issues]);
  const viewBoxHeight = frameViewBoxHeight(props.paper);

  if (page === null || plan === null) {
    return (
      <div className="page blank" style={{ width: size.pw, height: size.ph }}>
        {textOf("blankPage", lang)}
      </div>
    );
  }

  const traits = viewTraits[view];
  const byId = new Map(page.panels.map((panel, i) => [panel.id, { panel, readingNo: i + 1 }]));
  const { art, artUrls } = props;
  const artChoice =
    art && artUrls ? { art, artUrls, artWorkId: props.artWorkId, artRough: props.artRough === true } : null;
  const letter = props.letter ?? null;

  return (
    <div
      ref={pageRef}
      className="page"
      data-page={page.page}
      style={{
        width: size.pw,
        height: size.ph,
        fontSize: `${size.pw * pageFontShare}px`,
        overflow: traits.overflowVisible ? "visible" : "hidden",
      }}
    >
      <svg className="pagemarks" viewBox={`0 0 ${size.pw} ${size.ph}`} aria-hidden="true">
        <rect className="trim" x={0.03 * size.pw} y={0.03 * size.ph} width={0.94 * size.pw} height={0.94 * size.ph} />
      </svg>
      {plan.panels.map((panelPlan) => {
        const entry = byId.get(panelPlan.id);
        if (!entry) return null;
        const label = entry.panel.label;
        return (
          <PanelView
            key={panelPlan.id}
            plan={panelPlan}
            panel={entry.panel}
            readingNo={entry.readingNo}
            nameOf={nameOf}
            view={view}
            pw={size.pw}
            viewBoxHeight={viewBoxHeight}
            lang={lang}
            plate={traits.plates}
            selected={props.selectedPanel === panelPlan.id}
            spot={props.spotPanel === panelPlan.id}
            flags={flags.get(label) ?? 0}
            artUrl={artChoice ? artUrlFor(label, artChoice) : undefined}
            onPick={props.onPickPanel}
          />
        );
      })}
      {traits.letters ? (
        <div className={props.onMoveLetter ? "letters editable" : "letters"}>
          {plan.letters.map((letterPlan) => {
            const label = byId.get(letterPlan.panel)?.panel.label ?? "";
            const selected =
              letter !== null &&
              letter.pageNo === page.page &&
              letter.label === label &&
              letter.kind === letterPlan.kind &&
              letter.index === letterPlan.index;
            return (
              <LetterView
                key={`${letterPlan.panel}:${letterPlan.kind}:${letterPlan.index}`}
                plan={letterPlan}
                pageNo={page.page}
                label={label}
                pw={size.pw}
                ph={size.ph}
                vertical={props.writingMode === "vertical"}
                selected={selected}
                pageRef={pageRef}
                onPick={props.onPickLetter}
                onMove={props.onMoveLetter}
              />
            );
          })}
        </div>
      ) : null}
      <div className="no">P.{page.page}</div>
    </div>
  );
}
