// Moving around the work: the changes of state that the navigation
// operations make, as pure functions of the state.

import { issuePanels, type Issue } from "../check";
import { spreadCount, spreadOfPage } from "../spreads";
import { visiblePageOf, type StudioState } from "./state";

export type Changes = Partial<StudioState>;

/** One step through the spreads, never past the first or the last. */
export function steppedSpread(s: StudioState, step: number): Changes {
  const last = Math.max(0, spreadCount(s.nemu.pages, s.twoPage) - 1);
  return { spread: Math.min(last, Math.max(0, s.spread + step)) };
}

/** One or two pages per spread, keeping the page in view. */
export function withTwoPage(s: StudioState, twoPage: boolean): Changes {
  const page = visiblePageOf(s);
  const position =
    page === null
      ? 0
      : Math.max(
          0,
          s.nemu.pages.findIndex((p) => p.page === page.page),
        );
  return { twoPage, spread: spreadOfPage(position, twoPage) };
}

export function pageShown(s: StudioState, position: number): Changes {
  return { spread: spreadOfPage(position, s.twoPage), toc: false };
}

/** The check stage on the issue's page, with its first panel picked and lit. */
export function issueRevealed(s: StudioState, pageNo: number, issue: Issue): Changes {
  const label = issuePanels(issue)[0];
  const panel = label === undefined ? undefined : s.nemu.pages.flatMap((p) => p.panels).find((p) => p.label === label);
  const position = s.nemu.pages.findIndex((p) => p.page === pageNo);
  return {
    stage: "check",
    ...(position >= 0 ? { spread: spreadOfPage(position, s.twoPage) } : {}),
    ...(panel ? { panel: panel.id, spot: panel.id } : {}),
  };
}
