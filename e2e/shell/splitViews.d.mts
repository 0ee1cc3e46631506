import type { Stage } from "../../web/core/studio";

export const splitStageViews: readonly (readonly [Stage, string])[];
