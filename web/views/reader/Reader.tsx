import { useRef } from "react";
import { stageLabels } from "../../core/labels";
import { readerCounter, readerKeyStep, readerPageHeight, readerStep, tocNote } from "../../core/render";
import { spreadCount } from "../../core/spreads";
import {
  stages,
  stageViews,
  visiblePageOf,
  type ReaderTheme,
  type Stage,
  type Studio,
  type StudioState,
} from "../../core/studio";
import { textOf, type AppTextKey } from "../../core/texts";
import { EscapeListener, shallowEqual, useElementSize, useKeydown, useStore } from "../kit";
import { SpreadView } from "../page/SpreadView";
import { useInertBelow } from "./useInertBelow";
import "./reader.css";

export interface ReaderProps {
  /** The studio whose work the reader shows and whose reading settings it changes. */
  readonly studio: Studio;
}

/** The reader's stacking level: above the studio frame, below the guide chat's window. */
const readerLayer = 30;

const themes: readonly [ReaderTheme, AppTextKey][] = [
  ["white", "white"],
  ["cream", "cream"],
  ["dark", "black"],
];

function readerSlice(state: StudioState) {
  return {
    nemu: state.nemu,
    spread: state.spread,
    twoPage: state.twoPage,
    stage: state.stage,
    readerTheme: state.readerTheme,
    toc: state.toc,
    panel: state.panel,
    spot: state.spot,
    lang: state.lang,
  };
}

/** Full-window reading of the work, as the current stage draws it; the studio below is inert. */
export function Reader({ studio }: ReaderProps) {
  const s = useStore(studio.state, readerSlice, shallowEqual);
  const { nemu, lang } = s;
  const { direction } = nemu.meta;
  const t = (key: AppTextKey) => textOf(key, lang);
  const rootRef = useRef<HTMLDivElement>(null);
  const [measureStage, stageSize] = useElementSize();

  useInertBelow(rootRef, readerLayer);
  useKeydown((event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const step = readerKeyStep(event.key, direction);
    if (step === null) return;
    event.preventDefault();
    studio.stepSpread(step);
  });

  const visible = visiblePageOf(s);
  return (
    <div className="reader" ref={rootRef} tabIndex={-1} role="dialog" aria-modal="true" aria-label={nemu.meta.title}>
      <EscapeListener layer={readerLayer} onEscape={() => studio.setReader(false)} />
      <div className="rbar">
        <span className="title">{nemu.meta.title}</span>
        <button type="button" className="btn" aria-expanded={s.toc} onClick={() => studio.toggleToc()}>
          {t("contents")}
        </button>
        <span className="small muted">{t("stages")}</span>
        <select aria-label={t("stages")} value={s.stage} onChange={(e) => studio.selectStage(e.target.value as Stage)}>
          {stages.map((stage, i) => (
            <option key={stage} value={stage}>
              {`${i + 1}. ${stageLabels[stage][lang]}`}
            </option>
          ))}
        </select>
        <div className="grp">
          {([true, false] as const).map((two) => (
            <button
              key={String(two)}
              type="button"
              className={s.twoPage === two ? "on" : undefined}
              aria-pressed={s.twoPage === two}
              onClick={() => studio.setTwoPage(two)}
            >
              {t(two ? "spread" : "singlePage")}
            </button>
          ))}
        </div>
        <div className="grp">
          {themes.map(([theme, label]) => (
            <button
              key={theme}
              type="button"
              className={s.readerTheme === theme ? "on" : undefined}
              aria-pressed={s.readerTheme === theme}
              onClick={() => studio.setReaderTheme(theme)}
            >
              {t(label)}
            </button>
          ))}
        </div>
        <div className="right">
          <button type="button" className="btn" onClick={() => studio.setReader(false)}>
            {t("close")}
          </button>
        </div>
      </div>
      {s.toc ? (
        <nav className="toc" aria-label={t("contents")}>
          <EscapeListener layer={readerLayer + 1} onEscape={() => studio.toggleToc()} />
          <div className="small muted caption">{t("pages")}</div>
          {nemu.pages.map((page, i) => (
            <button key={page.page} type="button" onClick={() => studio.goToPage(i)}>
              {`P.${page.page}\u3000`}
              <span className="muted">{tocNote(page.note)}</span>
            </button>
          ))}
        </nav>
      ) : null}
      <div className={s.readerTheme === "white" ? "rstage" : `rstage ${s.readerTheme}`} ref={measureStage}>
        <SpreadView
          pages={nemu.pages}
          characters={nemu.characters}
          spread={s.spread}
          twoPage={s.twoPage}
          direction={direction}
          pageSize={nemu.meta.pageSize}
          writingMode={nemu.meta.writingMode}
          view={stageViews[s.stage]}
          maxHeight={readerPageHeight(stageSize.height)}
          selectedPanel={s.panel}
          spotPanel={s.spot}
        />
      </div>
      <div className="rfoot">
        <button type="button" className="btn" onClick={() => studio.stepSpread(readerStep("left", direction))}>
          ◀
        </button>
        {/* As wide as the widest counter of the work, so ◀ and ▶ stay put from spread to spread. */}
        <span className="counter">
          <span className="label">{readerCounter(nemu.pages, s.spread, s.twoPage, direction, lang)}</span>
          {Array.from({ length: spreadCount(nemu.pages, s.twoPage) }, (_, i) => (
            <span key={i} className="label sizer" aria-hidden="true">
              {readerCounter(nemu.pages, i, s.twoPage, direction, lang)}
            </span>
          ))}
        </span>
        <button type="button" className="btn" onClick={() => studio.stepSpread(readerStep("right", direction))}>
          ▶
        </button>
        <span className="label note">{visible?.note ?? ""}</span>
      </div>
    </div>
  );
}
