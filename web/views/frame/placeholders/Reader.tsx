import type { Studio } from "../../../core/studio";

/** Stands in for the reader until it is built: nothing is shown. */
export function Reader(_: { studio: Studio }) {
  return null;
}
