// The bootstrap: builds the studio, applies the address's stage and mounts the views.
import "./startMark";
import "./theme";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { stageFromQuery } from "../core/frame";
import { createApp } from "../core/studio";
import { App } from "./App";
import { currentPlatform } from "./kit";
import { showPrintFailures } from "./press/printFailures";

performance.mark("quillmar:modules-run");
const app = createApp();
performance.mark("quillmar:studio-created");
const stage = stageFromQuery(window.location.search);
if (stage !== null) app.studio.selectStage(stage);
showPrintFailures(document, app.studio);

const root = document.getElementById("root");
if (root === null) throw new Error("#root が無い");
createRoot(root).render(
  <StrictMode>
    <App {...app} platform={currentPlatform()} />
  </StrictMode>,
);
