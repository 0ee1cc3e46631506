// The bootstrap: builds the studio, applies the address's stage and mounts the views.
import "./startMark";
import "./theme";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { stageFromQuery } from "../core/frame";
import { createApp } from "../core/studio";
import { App } from "./App";
import { currentPlatform, whenFirstPainted } from "./kit";
import { preloadSplitViews, preloadStage } from "./splitViews";

performance.mark("quillmar:modules-run");
const app = createApp();
performance.mark("quillmar:studio-created");
const stage = stageFromQuery(window.location.search);
if (stage !== null) app.studio.selectStage(stage);

const root = document.getElementById("root");
if (root === null) throw new Error("#root が無い");
const render = () =>
  createRoot(root).render(
    <StrictMode>
      <App {...app} platform={currentPlatform()} />
    </StrictMode>,
  );
// A first screen on a stage whose view is fetched apart waits for it, so it is
// drawn whole rather than filled in a moment later; should the fetch fail, the
// screen is drawn and the view tries again.
if (stage === null) render();
else void preloadStage(stage).finally(render);
// The views the first screen does not show are fetched once it is drawn, so
// they take nothing from it and their first use is instant.
whenFirstPainted(() => void preloadSplitViews().then(() => performance.mark("quillmar:views-fetched")));
