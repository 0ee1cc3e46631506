import { useLayoutEffect } from "react";
import { printCss, printCssId, type PressSheet } from "../../core/press";

/**
 * Keeps the sheet's print style in the document head while the press view is
 * shown: put in before the screen is painted, replaced when the sheet changes,
 * taken out when the view goes.
 */
export function usePrintCss(sheet: PressSheet): void {
  const [width, height] = sheet.sheetMm;
  const [trimWidth, trimHeight] = sheet.trimMm;
  const bleed = sheet.bleedMm;
  useLayoutEffect(() => {
    const css = printCss({ trimMm: [trimWidth, trimHeight], sheetMm: [width, height], bleedMm: bleed });
    let element = document.getElementById(printCssId);
    if (element === null) {
      element = document.createElement("style");
      element.id = printCssId;
      document.head.appendChild(element);
    }
    element.textContent = css;
    return () => document.getElementById(printCssId)?.remove();
  }, [width, height, trimWidth, trimHeight, bleed]);
}
