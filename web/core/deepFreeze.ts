// Freezing data the core hands out by reference (stored records, the built-in
// works), so that a caller can read it but never change it for everyone.

/** Freezes the value and everything it holds; returns the value. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const member of Object.values(value)) deepFreeze(member);
  }
  return value;
}
