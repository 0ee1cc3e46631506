import type { App as StudioApp } from "../core/studio";
import { LocaleProvider, useStore } from "./kit";
import { GuideProvider } from "./guide";
import { Shell } from "./frame/Shell";

export interface AppProps extends StudioApp {
  /** The running system, so shortcut labels read Ctrl+B except on a Mac. */
  platform: string;
}

export function App({ studio, guideChat, appUpdate, platform }: AppProps) {
  const lang = useStore(studio.state, (s) => s.lang);
  return (
    <LocaleProvider locale={lang} platform={platform}>
      <GuideProvider>
        <Shell studio={studio} guideChat={guideChat} appUpdate={appUpdate} />
      </GuideProvider>
    </LocaleProvider>
  );
}
