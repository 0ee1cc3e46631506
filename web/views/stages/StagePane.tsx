import { stageViews, type Studio } from "../../core/studio";
import { useStore } from "../kit";
import { ArtPanel } from "../art/ArtPanel";
import { LetterEditor } from "../lettering/LetterEditor";
import { PressView } from "../press/PressView";
import { CheckSection } from "./CheckSection";
import { DocView } from "./DocView";
import { PanelList } from "./PanelList";
import { PreviewRow } from "./PreviewRow";
import { RecentEvents } from "./RecentEvents";
import { SelectedPanelCard } from "./SelectedPanelCard";
import { StageNote } from "./StageNote";
import { StageSpread } from "./StageSpread";
import { StageTabs } from "./StageTabs";
import "./stages.css";

/**
 * The stage column: the nine stages as tabs, then the current stage's view,
 * the selected panel and the latest events. Each part follows only its own
 * slice of the state.
 */
export function StagePane({ studio }: { studio: Studio }) {
  const stage = useStore(studio.state, (s) => s.stage);
  const view = stageViews[stage];
  return (
    <section className="pane stages">
      <StageTabs studio={studio} />
      <div className="pane-body">
        <StageNote studio={studio} />
        <PreviewRow studio={studio} />
        {view === "doc" ? (
          <DocView stage={stage} studio={studio} />
        ) : view === "press" ? (
          <PressView studio={studio} />
        ) : (
          <StageSpread studio={studio} view={view} />
        )}
        {view === "check" ? <CheckSection studio={studio} /> : null}
        {view === "tree" ? <PanelList studio={studio} /> : null}
        {view === "letter" ? <LetterEditor studio={studio} /> : null}
        {view === "art" ? (
          // Keyed by stage: rough and final share the view, but an open prompt belongs to its stage.
          <ArtPanel key={stage} studio={studio} rough={stage === "rough"} />
        ) : null}
        <SelectedPanelCard studio={studio} />
        <RecentEvents studio={studio} />
      </div>
    </section>
  );
}
