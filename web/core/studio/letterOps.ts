// Changing a balloon or a sound effect: recorded first, applied to the work
// only once the record is stored.

import { checkNemu } from "../check";
import { failureMessage } from "../failureText";
import { fillText } from "../texts";
import { chatText } from "./chat";
import type { StudioContext } from "./context";
import { letterChanged } from "./decisions";
import { applyLetterEdit, findLetter, letterPlace, type LetterEdit, type LetterRef } from "./lettering";

export function letterOperations(ctx: StudioContext) {
  async function changeLetter(ref: LetterRef, edit: LetterEdit): Promise<void> {
    const s = ctx.read();
    const letter = findLetter(s.nemu, ref);
    if (letter === null) {
      ctx.showError(fillText("letterNotFound", { where: letterPlace(ref) }));
      return;
    }
    try {
      applyLetterEdit(s.nemu, ref, edit);
    } catch (failure) {
      ctx.showError(failureMessage(failure));
      return;
    }
    const visit = ctx.visit();
    const stored = await ctx.appendEvent({ ...letterChanged(letter, ref, edit), workId: s.nemu.id });
    if (stored === null) return;
    // Applied to the document as it is now, so edits stored meanwhile stay;
    // a work left in the meantime is not brought back.
    let applied = false;
    ctx.change((now) => {
      if (ctx.visit() !== visit || now.nemu.id !== s.nemu.id) return null;
      try {
        const nemu = applyLetterEdit(now.nemu, ref, edit);
        applied = true;
        return { nemu, report: checkNemu(nemu) };
      } catch {
        return null;
      }
    });
    if (applied && edit.kind === "place") {
      ctx.postChat({ me: false, text: chatText("letterMoved"), stage: "letter" });
    }
  }

  return {
    selectLetter: (letter: LetterRef) => ctx.merge({ letter }),
    changeLetter,
  };
}
