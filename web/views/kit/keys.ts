// Keyboard tests shared by every view: input-method composition, the send
// key, and whether a key was typed into a field that owns it.

type KeyLike = {
  key: string;
  keyCode?: number;
  isComposing?: boolean;
  nativeEvent?: { isComposing?: boolean; keyCode?: number };
};

/** True while the key is part of an input-method composition (the engine's flag, or key code 229). */
export function isComposing(event: KeyLike): boolean {
  const native = event.nativeEvent ?? event;
  return native.isComposing === true || event.isComposing === true || native.keyCode === 229 || event.keyCode === 229;
}

/** Enter that is not confirming a composition. Shift is left to the caller. */
export function isSendKey(event: KeyLike): boolean {
  return event.key === "Enter" && !isComposing(event);
}

const textInputTypes = new Set([
  "text",
  "search",
  "email",
  "url",
  "tel",
  "password",
  "number",
  "date",
  "time",
  "datetime-local",
  "month",
  "week",
]);

/** A text field, text area, select or editable element: keys typed there belong to it. */
export function isTextEntry(target: EventTarget | null): boolean {
  if (target === null || typeof (target as Element).tagName !== "string") return false;
  const element = target as HTMLElement;
  if (element.isContentEditable) return true;
  switch (element.tagName) {
    case "TEXTAREA":
    case "SELECT":
      return true;
    case "INPUT":
      return textInputTypes.has((element as HTMLInputElement).type || "text");
    default:
      return false;
  }
}
