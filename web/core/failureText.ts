// Text forms of values that come from outside the page's own code (a port's
// rejection, a malformed record): writing a message about one must never
// throw in turn, whatever the value is.

/** The value as text; a value whose String() throws falls back to its tag. */
export function plainText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** The failure's message: an error's own message, else the value as text. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : plainText(failure);
}
