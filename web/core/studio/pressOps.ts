// Exporting for press: the export is recorded, then the view opens the print
// dialog whatever the store answered.

import { pressSheetFor, sizeText } from "../press";
import { fillText } from "../texts";
import { chatText, fillChatText } from "./chat";
import type { StudioContext } from "./context";
import { pressExported } from "./decisions";

/** The distinct digests of one work's art, sorted. */
export function artOfWork(art: Readonly<Record<string, string>>, workId: string): string[] {
  const prefix = `${workId}:`;
  return [
    ...new Set(
      Object.entries(art)
        .filter(([key]) => key.startsWith(prefix))
        .map(([, sha]) => sha),
    ),
  ].sort();
}

export function pressOperations(ctx: StudioContext) {
  async function exportPress(): Promise<void> {
    const s = ctx.read();
    const sheet = pressSheetFor(s.nemu.meta.pageSize, s.nemu.meta.bleedMm);
    const pages = s.nemu.pages.length;
    void ctx.appendEvent({ ...pressExported(sheet, pages, artOfWork(s.art, s.nemu.id)), workId: s.nemu.id });
    ctx.postChat({
      me: false,
      text: chatText("pressExported") + fillChatText("pressExportedLine", { sheet: sizeText(sheet.sheetMm), pages }),
      stage: "press",
    });
  }

  /** Shows in the error line why a print failed, as the shell said it. */
  function printFailed(why: string): void {
    ctx.showError(fillText("printFailedWith", { why }));
  }

  return { exportPress, printFailed };
}
