import { kitTexts, shellTexts } from "../kit";

/** The sidebar's and account footer's kit texts. */
export const useShellTexts = kitTexts("shell", shellTexts);
