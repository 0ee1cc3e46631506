import type { Studio } from "../../../core/studio";

/** Holds the stage column until the stage pane is built. */
export function StagePane(_: { studio: Studio }) {
  return <section className="pane" aria-label="stage" />;
}
