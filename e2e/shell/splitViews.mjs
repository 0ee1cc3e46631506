// The stage views the page fetches apart from its first script, one of each
// kind, with the stage that shows it and what only that view draws in the
// stage pane. Shared by the checks in the real window and in Chromium.
export const splitStageViews = [
  ["story", ".doc"],
  ["tree", "button.flagrow"],
  ["check", ".range"],
  ["rough", ".art-hint"],
  ["letter", ".flagrow"],
  ["press", ".sheets .pagewrap"],
];
