// Renders views over a real studio whose store and image generator the test
// controls (the core's harness), with the guide chat and an update state
// beside it, inside the locale the studio speaks.
import { render, type RenderResult } from "@testing-library/preact";
import type { ReactElement } from "react";
import { createGuideChat, type GuideChat } from "../../core/guide";
import { createPlainStore } from "../../core/stores";
import type { StudioOptions } from "../../core/studio";
import { countingFactory, makeStudio, type Harness } from "../../core/studio/testing/harness";
import { createAppUpdate, type AppUpdate, type AppUpdateOptions } from "../../core/update";
import { LocaleProvider, useStore } from "../kit";

export interface TestApp extends Harness {
  guideChat: GuideChat;
  appUpdate: AppUpdate;
}

export interface TestAppOptions {
  studio?: Partial<StudioOptions>;
  update?: Partial<AppUpdateOptions>;
}

export function makeTestApp(options: TestAppOptions = {}): TestApp {
  const harness = makeStudio(options.studio);
  const guideChat = createGuideChat({ createStore: createPlainStore, factory: countingFactory(1) });
  const appUpdate = createAppUpdate({ backend: null, ...options.update });
  return { ...harness, guideChat, appUpdate };
}

function StudioLocale({ app, platform, children }: { app: TestApp; platform: string; children: ReactElement }) {
  const lang = useStore(app.studio.state, (s) => s.lang);
  return (
    <LocaleProvider locale={lang} platform={platform}>
      {children}
    </LocaleProvider>
  );
}

export type RenderedStudio = RenderResult & { app: TestApp };

/** Renders `view(app)` in the studio's language; pass an `app` to share one across renders. */
export function renderWithStudio(
  view: (app: TestApp) => ReactElement,
  options: TestAppOptions & { app?: TestApp; platform?: string } = {},
): RenderedStudio {
  const app = options.app ?? makeTestApp(options);
  const result = render(
    <StudioLocale app={app} platform={options.platform ?? "linux"}>
      {view(app)}
    </StudioLocale>,
  );
  return { ...result, app };
}
