// The studio: one observable state and every operation that changes it.
// Views render from the state and call operations; nothing else writes it.

import { checkNemu, type Issue } from "../check";
import type { IdFactory } from "../events";
import type { Stage } from "../labels";
import type { EventStorePort, ImageGeneratorPort, ObservableStore, StoreFactory } from "../ports";
import { initialWork } from "../samples";
import { currentLang, setCurrentLang, type Lang } from "../texts";
import { artOperations } from "./artOps";
import { openingMessages, openingUntaken } from "./chat";
import { chatOperations } from "./chatOps";
import { createStudioContext } from "./context";
import { decideOperations } from "./decideOps";
import type { Decision } from "./decisions";
import type { LetterEdit, LetterRef } from "./lettering";
import { letterOperations } from "./letterOps";
import { loadingOperations } from "./loading";
import { issueRevealed, pageShown, steppedSpread, withTwoPage } from "./navigation";
import { pressOperations } from "./pressOps";
import type { ReaderTheme, StudioState } from "./state";

export { failureMessage } from "../failureText";
export { rejectedJobNote } from "./artOps";

export interface StudioOptions {
  store: EventStorePort;
  factory: IdFactory;
  createStore: StoreFactory;
  runtime: string;
  imageGen: ImageGeneratorPort;
  initialLang?: Lang;
  saveLang?: (lang: Lang) => void;
  storePath?: () => Promise<string | null>;
}

export interface Studio {
  readonly state: ObservableStore<StudioState>;
  init(): Promise<void>;
  selectWork(workId: string): Promise<void>;
  selectStage(stage: Stage): void;
  setLang(lang: Lang): void;
  selectSpread(spread: number): void;
  goToPage(position: number): void;
  stepSpread(step: number): void;
  selectPanel(panelId: string | null): void;
  revealIssue(pageNo: number, issue: Issue): void;
  decideIssue(pageNo: number, issue: Issue, decision: Decision, why?: string): Promise<void>;
  selectLetter(ref: LetterRef): void;
  changeLetter(ref: LetterRef, edit: LetterEdit): Promise<void>;
  promptFor(label: string, rough: boolean): string | null;
  requestArt(label: string, rough: boolean): Promise<void>;
  exportPress(): Promise<void>;
  printFailed(why: string): void;
  setTwoPage(twoPage: boolean): void;
  setReaderTheme(theme: ReaderTheme): void;
  setReader(open: boolean): void;
  toggleToc(): void;
  toggleChat(): void;
  clearSpot(): void;
  dismissError(): void;
  say(line: string): Promise<void>;
  take(messageId: string, act: string): Promise<void>;
}

export function createStudio(options: StudioOptions): Studio {
  const { store, factory, imageGen } = options;
  if (options.initialLang !== undefined) setCurrentLang(options.initialLang);

  const state = options.createStore<StudioState>({
    runtime: options.runtime,
    lang: currentLang(),
    storePath: null,
    nemu: initialWork,
    report: checkNemu(initialWork),
    decided: {},
    letter: null,
    queue: [],
    art: {},
    artUrls: {},
    artAvailable: null,
    stage: "layout",
    spread: 0,
    twoPage: true,
    panel: null,
    spot: null,
    chat: true,
    reader: false,
    readerTheme: "white",
    toc: false,
    messages: openingMessages(factory),
    events: [],
    error: null,
  });
  const ctx = createStudioContext({ state, factory, store, imageGen });
  const { merge, change } = ctx;

  const loading = loadingOperations(ctx, options.storePath);
  const deciding = decideOperations(ctx);
  const lettering = letterOperations(ctx);
  const art = artOperations(ctx);
  const press = pressOperations(ctx);
  const chat = chatOperations(ctx);

  function setLang(lang: Lang): void {
    setCurrentLang(lang);
    options.saveLang?.(lang);
    // Posted messages stay as written, except an opening nobody answered yet;
    // one whose take is being recorded is already answered.
    change((s) => ({
      lang,
      messages:
        openingUntaken(s.messages) && !chat.taking(s.messages[1]!.id) ? openingMessages(factory, lang) : s.messages,
    }));
  }

  return {
    state,
    init: loading.init,
    selectWork: loading.selectWork,
    selectStage: (stage) => merge({ stage }),
    setLang,
    selectSpread: (spread) => merge({ spread, toc: false }),
    goToPage: (position) => change((s) => pageShown(s, position)),
    stepSpread: (step) => change((s) => steppedSpread(s, step)),
    selectPanel: (panel) => merge({ panel }),
    revealIssue: (pageNo, issue) => change((s) => issueRevealed(s, pageNo, issue)),
    decideIssue: deciding.decideIssue,
    selectLetter: lettering.selectLetter,
    changeLetter: lettering.changeLetter,
    promptFor: art.promptFor,
    requestArt: art.requestArt,
    exportPress: press.exportPress,
    printFailed: press.printFailed,
    setTwoPage: (twoPage) => change((s) => withTwoPage(s, twoPage)),
    setReaderTheme: (readerTheme) => merge({ readerTheme }),
    setReader: (reader) => merge({ reader, toc: false }),
    toggleToc: () => change((s) => ({ toc: !s.toc })),
    toggleChat: () => change((s) => ({ chat: !s.chat })),
    clearSpot: () => merge({ spot: null }),
    dismissError: () => merge({ error: null }),
    say: chat.say,
    take: chat.take,
  };
}
