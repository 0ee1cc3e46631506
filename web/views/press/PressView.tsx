import type { CSSProperties } from "react";
import { paperFor } from "../../core/paper";
import { artReachPixels, pressSheetFor, sheetPixels, sizeText } from "../../core/press";
import type { Studio } from "../../core/studio";
import { InlineMarkup } from "../chat";
import { shallowEqual, useStore } from "../kit";
import { useAppText } from "../frame/useAppText";
import { PageView } from "../page/PageView";
import { useDocumentTitle } from "./useDocumentTitle";
import { usePrintCss } from "./usePrintCss";
import "./press.css";

/** Screen pixels per millimetre, as the sheets are laid out (96 per inch). */
const pxPerMm = 96 / 25.4;

/**
 * Every page of the work on its print sheet, the trim plus the bleed on all
 * four sides, and the button that records the export and opens the print
 * dialog.
 */
export function PressView({ studio }: { studio: Studio }) {
  const t = useAppText();
  const s = useStore(
    studio.state,
    (state) => ({ nemu: state.nemu, art: state.art, artUrls: state.artUrls, runtime: state.runtime }),
    shallowEqual,
  );
  const { nemu } = s;
  const sheet = pressSheetFor(nemu.meta.pageSize, nemu.meta.bleedMm);
  usePrintCss(sheet);
  useDocumentTitle(nemu.meta.title);
  const size = sheetPixels(sheet);
  const bleedPx = sheet.bleedMm * pxPerMm;
  const reach = artReachPixels(sheet);
  // Room around the sheets for the art that runs past them on screen (see press.css).
  const room = {
    "--bleed": `${bleedPx}px`,
    "--reach-x": `${reach.x}px`,
    "--reach-y": `${reach.y}px`,
  } as CSSProperties;
  const paper = paperFor(nemu.meta.pageSize);
  const sheetLabel = sizeText(sheet.sheetMm);

  const exportAndPrint = async () => {
    try {
      await studio.exportPress();
    } catch {
      // A failed record shows in the error line; the sheets print all the same.
    }
    window.print();
  };

  return (
    <>
      <div className="hint press-size">
        <InlineMarkup
          text={t("pressSizeLine", {
            trim: sizeText(sheet.trimMm),
            bleed: sheet.bleedMm,
            sheet: sheetLabel,
            pages: nemu.pages.length,
          })}
        />
      </div>
      <div className="acts press-acts">
        <button type="button" className="pill go" onClick={() => void exportAndPrint()}>
          {t("exportPress")}
        </button>
      </div>
      <div className="hint press-howto">
        <InlineMarkup text={t(s.runtime === "browser" ? "pressHowTo" : "pressHowToDesktop", { sheet: sheetLabel })} />
      </div>
      <div className="sheets" style={room}>
        {nemu.pages.map((page) => (
          <div key={page.page} className="pagewrap" style={{ padding: bleedPx }}>
            <PageView
              page={page}
              characters={nemu.characters}
              view="press"
              size={size}
              paper={paper}
              writingMode={nemu.meta.writingMode}
              art={s.art}
              artUrls={s.artUrls}
              artWorkId={nemu.id}
              artRough={false}
            />
          </div>
        ))}
      </div>
    </>
  );
}
