import type { Stage, Studio } from "../../core/studio";
import { PagePlanView } from "./PagePlanView";
import { StoryView } from "./StoryView";

/** The source story for the stage "story"; the page plan for the other document stage. */
export function DocView({ stage, studio }: { stage: Stage; studio: Studio }) {
  return stage === "story" ? <StoryView studio={studio} /> : <PagePlanView studio={studio} />;
}
