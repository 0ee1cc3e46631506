// The composition root: picks the shell's adapters when the page runs inside
// the desktop shell and the browser stand-ins otherwise, and builds the
// studio, the guide chat and the update state around one id factory.

import { pageBridge } from "../bridge";
import { createIdFactory } from "../events";
import { createGuideChat, type GuideChat } from "../guide";
import { InMemoryEventStore } from "../memoryEventStore";
import {
  appVersion,
  bridgeEventStore,
  bridgeImageGenerator,
  bridgeStorePath,
  createReactiveStore,
  inShell,
  unavailableImageGenerator,
} from "../ports";
import { readLang, saveLang, type Lang } from "../texts";
import { bridgeUpdaterBackend, createAppUpdate, type AppUpdate } from "../update";
import { createStudio, type Studio } from "./studio";

/** The runtime the studio names when the page runs inside the desktop shell. */
export const shellRuntime = "webkitgtk";

export interface App {
  readonly studio: Studio;
  readonly guideChat: GuideChat;
  readonly appUpdate: AppUpdate;
}

export function createApp(): App {
  const bridge = inShell() ? pageBridge() : null;
  const factory = createIdFactory();
  // Only where the record goes, where art comes from and the runtime's name differ.
  const common = {
    factory,
    initialLang: readLang(),
    saveLang: (lang: Lang) => saveLang(lang),
    createStore: createReactiveStore,
  };
  const studio = createStudio(
    bridge
      ? {
          ...common,
          store: bridgeEventStore,
          imageGen: bridgeImageGenerator,
          runtime: shellRuntime,
          storePath: () => bridgeStorePath(),
        }
      : { ...common, store: new InMemoryEventStore(), imageGen: unavailableImageGenerator, runtime: "browser" },
  );
  const guideChat = createGuideChat({ createStore: createReactiveStore, factory });
  const appUpdate = createAppUpdate({
    backend: bridge ? bridgeUpdaterBackend(bridge) : null,
    version: () => appVersion(),
    createStore: createReactiveStore,
  });
  return { studio, guideChat, appUpdate };
}
