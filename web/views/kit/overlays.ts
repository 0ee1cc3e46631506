// The stack of open overlays that Escape closes. Only the topmost one closes
// per key: the highest layer (its stacking level), and among equal layers the
// one opened last.

export type OverlayEntry = { readonly layer: number; readonly order: number; close: () => void };

const open: OverlayEntry[] = [];
let opened = 0;

function onKeydown(event: KeyboardEvent): void {
  // A field that handled Escape itself (leaving its own state) marks it handled;
  // so does an input method cancelling a conversion.
  if (event.key !== "Escape" || event.defaultPrevented || event.isComposing || event.keyCode === 229) return;
  topOverlay()?.close();
}

export function topOverlay(): OverlayEntry | undefined {
  let top: OverlayEntry | undefined;
  for (const entry of open)
    if (!top || entry.layer > top.layer || (entry.layer === top.layer && entry.order > top.order)) top = entry;
  return top;
}

/** Puts an overlay on the stack; the returned function takes it off. */
export function pushOverlay(layer: number, close: () => void): () => void {
  const entry: OverlayEntry = { layer, order: ++opened, close };
  if (open.length === 0) window.addEventListener("keydown", onKeydown);
  open.push(entry);
  return () => {
    const at = open.indexOf(entry);
    if (at < 0) return;
    open.splice(at, 1);
    if (open.length === 0) window.removeEventListener("keydown", onKeydown);
  };
}
