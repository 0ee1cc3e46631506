import { stageNotes } from "../../core/labels";
import type { Studio } from "../../core/studio";
import type { Lang } from "../../core/texts";
import { InlineMarkup } from "../chat";
import { useLocale, useStore } from "../kit";

/** What the current stage is for. */
export function StageNote({ studio }: { studio: Studio }) {
  const lang = useLocale().locale as Lang;
  const stage = useStore(studio.state, (s) => s.stage);
  return (
    <p className="pane-note">
      <InlineMarkup text={stageNotes[stage][lang]} />
    </p>
  );
}
