export { createApp, shellRuntime, type App } from "./app";
export { createStudio, failureMessage, rejectedJobNote, type Studio, type StudioOptions } from "./studio";
export {
  isStage,
  selectedPanelOf,
  stages,
  stageViews,
  visiblePageOf,
  visiblePageReportOf,
  type ReaderTheme,
  type Stage,
  type StageView,
  type StudioState,
} from "./state";
export * from "./chat";
export * from "./decisions";
export * from "./lettering";
