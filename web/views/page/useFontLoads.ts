import { useSyncExternalStore } from "react";

// Counts finished web-font loads, so text measured before its font arrived
// (an outline fitted to the fallback font) is measured again once it has.
let loads = 0;

function subscribe(onChange: () => void): () => void {
  const fonts = typeof document === "undefined" ? undefined : document.fonts;
  if (!fonts || typeof fonts.addEventListener !== "function") return () => {};
  const onDone = () => {
    loads++;
    onChange();
  };
  fonts.addEventListener("loadingdone", onDone);
  return () => fonts.removeEventListener("loadingdone", onDone);
}

const current = () => loads;

export function useFontLoads(): number {
  return useSyncExternalStore(subscribe, current, current);
}
