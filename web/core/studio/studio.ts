// The studio: one observable state and every operation that changes it.
// Views render from the state and call operations; nothing else writes it.
//
// Operations that wait on a port never write back a copy of the state they
// read before waiting: each change is merged into the state current at that
// moment, and anything tied to one visit of a work (its events, decisions and
// document) is dropped when the user has moved on in the meantime.

import {
  artFailureText,
  artKey,
  buildPrompt,
  enqueueJob,
  failJob,
  finishJob,
  isQueued,
  markFor,
  pageNoOfLabel,
  panelContext,
  promptInputOf,
  startJob,
} from "../art";
import { checkNemu, issuePanels, type Issue } from "../check";
import { makeEvent, type EventRecord, type IdFactory } from "../events";
import type { Stage } from "../labels";
import { paperFor } from "../paper";
import type { EventStorePort, ImageGeneratorPort, ObservableStore, StoreFactory } from "../ports";
import { pressSheetFor, sizeText } from "../press";
import { initialWork, laidOutSampleById } from "../samples";
import { spreadCount, spreadOfPage } from "../spreads";
import { currentLang, fillText, setCurrentLang, type Lang } from "../texts";
import {
  chatText,
  fillChatText,
  matchRoute,
  openingMessages,
  openingUntaken,
  proposalPanelCount,
  revisedProposal,
  type NewStudioMessage,
} from "./chat";
import {
  artGenerated,
  artRefused,
  artRegenerated,
  decisionKey,
  issueDecided,
  letterChanged,
  pageDivided,
  panelRejected,
  pressExported,
  type ArtRun,
  type Decision,
  type PartialEvent,
} from "./decisions";
import { applyLetterEdit, findLetter, letterPlace, type LetterEdit, type LetterRef } from "./lettering";
import { selectedPanelOf, visiblePageOf, type ReaderTheme, type StudioState } from "./state";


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

/** The failure's message: an error's own message, else the value as text. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** The note of an art job whose port call was rejected outright. */
export const rejectedJobNote = "rejected";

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

  // Each choice of a work is one visit; per-visit results of a wait (loaded
  // events, decisions, document edits) only land in the visit that asked.
  let visit = 0;
  // Decisions whose record is requested but not yet stored, per work.
  const pendingDecisions = new Set<string>();
  // Proposals whose first act is being recorded.
  const pendingTakes = new Set<string>();

  const read = () => state.getState();
  const merge = (changes: Partial<StudioState>) => state.update((s) => ({ ...s, ...changes }));
  const change = (f: (s: StudioState) => Partial<StudioState> | null) =>
    state.update((s) => {
      const changes = f(s);
      return changes === null ? s : { ...s, ...changes };
    });

  /** Appends a message at the end of the chat, with any other changes in the same step. */
  function postChat(message: NewStudioMessage, changes: Partial<StudioState> = {}): void {
    const posted = { id: factory.newId(), ...message };
    state.update((s) => ({ ...s, ...changes, messages: [...s.messages, posted] }));
  }

  const showError = (error: string) => merge({ error });

  /** Loaded events first, then any stored since that the load did not see. */
  const withLoaded = (loaded: readonly EventRecord[], current: readonly EventRecord[]) => {
    const known = new Set(loaded.map((e) => e.id));
    return [...loaded, ...current.filter((e) => !known.has(e.id))];
  };

  async function appendEvent(partial: PartialEvent): Promise<EventRecord | null> {
    const record = makeEvent(factory, {
      workId: partial.workId ?? read().nemu.id,
      context: partial.context,
      type: partial.type,
      actor: partial.actor,
      payload: partial.payload,
      ...(partial.causationId !== undefined ? { causationId: partial.causationId } : {}),
    });
    try {
      await store.append([record]);
    } catch (failure) {
      showError(fillText("appendFailedWith", { why: failureMessage(failure) }));
      return null;
    }
    change((s) => ({
      error: null,
      events:
        record.workId === s.nemu.id && !s.events.some((e) => e.id === record.id)
          ? [...s.events, record]
          : s.events,
    }));
    return record;
  }

  // ------------------------------------------------------------ loading

  async function init(): Promise<void> {
    const workId = read().nemu.id;
    const loadedIn = visit;
    try {
      const [loaded, storePath] = await Promise.all([
        store.load(workId),
        options.storePath ? options.storePath() : Promise.resolve(null),
      ]);
      change((s) => ({
        storePath,
        ...(visit === loadedIn && s.nemu.id === workId ? { events: withLoaded(loaded, s.events) } : {}),
      }));
      const available = await imageGen.available();
      merge({ artAvailable: available });
    } catch (failure) {
      showError(fillText("loadFailedWith", { why: failureMessage(failure) }));
    }
  }

  async function selectWork(workId: string): Promise<void> {
    const work = laidOutSampleById(workId);
    if (work === null || work.id === read().nemu.id) return;
    visit += 1;
    const thisVisit = visit;
    merge({
      nemu: work,
      report: checkNemu(work),
      spread: 0,
      panel: null,
      spot: null,
      letter: null,
      decided: {},
      events: [],
    });
    try {
      const loaded = await store.load(workId);
      change((s) => (visit === thisVisit ? { events: withLoaded(loaded, s.events) } : null));
    } catch (failure) {
      if (visit === thisVisit) showError(fillText("loadFailedWith", { why: failureMessage(failure) }));
    }
  }

  // ------------------------------------------------------------ navigation

  function setLang(lang: Lang): void {
    setCurrentLang(lang);
    options.saveLang?.(lang);
    change((s) => ({
      lang,
      messages: openingUntaken(s.messages) ? openingMessages(factory, lang) : s.messages,
    }));
  }

  function stepSpread(step: number): void {
    change((s) => {
      const last = Math.max(0, spreadCount(s.nemu.pages, s.twoPage) - 1);
      return { spread: Math.min(last, Math.max(0, s.spread + step)) };
    });
  }

  function setTwoPage(twoPage: boolean): void {
    change((s) => {
      const page = visiblePageOf(s);
      const position = page === null ? 0 : Math.max(0, s.nemu.pages.findIndex((p) => p.page === page.page));
      return { twoPage, spread: spreadOfPage(position, twoPage) };
    });
  }

  function revealIssue(pageNo: number, issue: Issue): void {
    change((s) => {
      const label = issuePanels(issue)[0];
      let panelId: string | null = null;
      if (label !== undefined) {
        for (const page of s.nemu.pages) {
          const found = page.panels.find((p) => p.label === label);
          if (found) {
            panelId = found.id;
            break;
          }
        }
      }
      const position = s.nemu.pages.findIndex((p) => p.page === pageNo);
      return {
        stage: "check",
        ...(position >= 0 ? { spread: spreadOfPage(position, s.twoPage) } : {}),
        ...(panelId !== null ? { panel: panelId, spot: panelId } : {}),
      };
    });
  }

  // ------------------------------------------------------------ decisions

  async function decideIssue(pageNo: number, issue: Issue, decision: Decision, why?: string): Promise<void> {
    const s = read();
    const key = decisionKey(pageNo, issue);
    const pending = `${s.nemu.id}\n${key}`;
    if (s.decided[key] !== undefined || pendingDecisions.has(pending)) return;
    const decidedIn = visit;
    pendingDecisions.add(pending);
    let stored: EventRecord | null;
    try {
      stored = await appendEvent({ ...issueDecided(pageNo, issue, decision, why), workId: s.nemu.id });
    } finally {
      pendingDecisions.delete(pending);
    }
    if (stored === null || visit !== decidedIn) return;
    postChat(
      { me: false, text: chatText(decision === "accepted" ? "issueAccepted" : "issueDismissed"), stage: "check" },
      { decided: { ...read().decided, [key]: decision } },
    );
  }

  // ------------------------------------------------------------ lettering

  async function changeLetter(ref: LetterRef, edit: LetterEdit): Promise<void> {
    const s = read();
    const letter = findLetter(s.nemu, ref);
    if (letter === null) {
      showError(fillText("letterNotFound", { where: letterPlace(ref) }));
      return;
    }
    try {
      applyLetterEdit(s.nemu, ref, edit);
    } catch (failure) {
      showError(failureMessage(failure));
      return;
    }
    const editedIn = visit;
    const stored = await appendEvent({ ...letterChanged(letter, ref, edit), workId: s.nemu.id });
    if (stored === null) return;
    // Applied to the document as it is now, so edits stored meanwhile stay;
    // a work left in the meantime is not brought back.
    let applied = false;
    change((now) => {
      if (visit !== editedIn || now.nemu.id !== s.nemu.id) return null;
      try {
        const nemu = applyLetterEdit(now.nemu, ref, edit);
        applied = true;
        return { nemu, report: checkNemu(nemu) };
      } catch {
        return null;
      }
    });
    if (applied && edit.kind === "place") {
      postChat({ me: false, text: chatText("letterMoved"), stage: "letter" });
    }
  }

  // ------------------------------------------------------------ art

  function promptFor(label: string, rough: boolean): string | null {
    const { nemu } = read();
    const context = panelContext(nemu, label);
    if (context === null) return null;
    const input = promptInputOf(context, {
      rough,
      mark: chatText("markPlaceholder"),
      paper: paperFor(nemu.meta.pageSize),
    });
    return buildPrompt(input, currentLang());
  }

  async function requestArt(label: string, rough: boolean): Promise<void> {
    const s = read();
    if (isQueued(s.queue, label, rough)) return;
    const context = panelContext(s.nemu, label);
    const pageNo = pageNoOfLabel(s.nemu, label);
    if (context === null || pageNo === null) {
      showError(fillText("panelNotFound", { label }));
      return;
    }
    const id = factory.newId();
    const run: ArtRun = { workId: s.nemu.id, pageNo, label, rough, mark: markFor(label, id) };
    const stage: Stage = rough ? "rough" : "final";
    state.update((now) => ({
      ...now,
      queue: startJob(enqueueJob(now.queue, { id, pageNo, label, rough, mark: run.mark, state: "waiting" }), id),
    }));
    postChat({ me: false, text: chatText(rough ? "artAsking" : "artAskingFinal"), stage });

    // However the run ends, the job must not stay running: a running job
    // disables every ask button.
    const fail = (note: string) => change((now) => ({ queue: failJob(now.queue, id, note) }));
    try {
      const prompt = buildPrompt(
        promptInputOf(context, { rough, mark: run.mark, paper: paperFor(s.nemu.meta.pageSize) }),
        currentLang(),
      );
      const result = await imageGen.generate({ prompt, mark: run.mark });
      if (!result.ok) {
        void appendEvent(artRefused(run, result.kind, result.said));
        fail(result.kind);
        postChat({
          me: false,
          model: "codex",
          text: artFailureText(result.kind, result.said, result.limitPercent, currentLang()),
          stage,
        });
        return;
      }
      const stored = await appendEvent(artGenerated(run, result.model, result.sha256, result.bytes));
      if (stored === null) {
        fail("store-failed");
        return;
      }
      const url = await imageGen.read(result.sha256);
      const key = artKey(run.workId, label, rough);
      postChat(
        { me: false, model: result.model, text: chatText("artDone"), stage },
        {
          queue: finishJob(read().queue, id),
          art: { ...read().art, [key]: result.sha256 },
          artUrls: url !== null ? { ...read().artUrls, [result.sha256]: url } : read().artUrls,
        },
      );
    } catch (failure) {
      fail(rejectedJobNote);
      showError(failureMessage(failure));
    }
  }

  // ------------------------------------------------------------ press

  async function exportPress(): Promise<void> {
    const s = read();
    const sheet = pressSheetFor(s.nemu.meta.pageSize, s.nemu.meta.bleedMm);
    const prefix = `${s.nemu.id}:`;
    const digests = [
      ...new Set(Object.entries(s.art).filter(([key]) => key.startsWith(prefix)).map(([, sha]) => sha)),
    ].sort();
    const pages = s.nemu.pages.length;
    // The export goes on whatever the store answers.
    void appendEvent({ ...pressExported(sheet, pages, digests), workId: s.nemu.id });
    postChat({
      me: false,
      text: chatText("pressExported") + fillChatText("pressExportedLine", { sheet: sizeText(sheet.sheetMm), pages }),
      stage: "press",
    });
  }

  // ------------------------------------------------------------ chat

  async function say(line: string): Promise<void> {
    const trimmed = line.trim();
    if (trimmed === "") return;
    const s = read();
    const panel = selectedPanelOf(s.nemu, s.panel);
    postChat({ me: true, text: panel ? `［${panel.label}］${trimmed}` : trimmed });
    await routeChat(trimmed);
  }

  async function routeChat(line: string): Promise<void> {
    const reply = (message: Omit<NewStudioMessage, "me">, changes: Partial<StudioState> = {}) =>
      postChat({ me: false, ...message }, changes);
    switch (matchRoute(line)) {
      case "check":
        return reply({ text: chatText("checked"), gauges: true, flags: true, stage: "check" }, { stage: "check" });
      case "redo":
        return redo(line);
      case "letter":
        return reply({ text: chatText("letterShown"), stage: "letter" }, { stage: "letter" });
      case "press":
        return reply({ text: chatText("pressShown"), stage: "press" }, { stage: "press" });
      case "share": {
        const { events } = read();
        const user = events.filter((e) => e.actor.kind === "user").length;
        const share = fillChatText("shareLine", { user, ai: events.length - user });
        return reply({ text: `${chatText("shareShown")} ${share}${chatText("shareTail")}` });
      }
      case "art":
        return reply({ text: chatText("notYet"), stage: "rough" }, { stage: "rough" });
      case "fallback":
        return reply({ text: chatText("fallback") });
    }
  }

  async function redo(reason: string): Promise<void> {
    const s = read();
    const target = s.panel ?? s.nemu.pages[0]?.panels.at(-1)?.id ?? null;
    if (target === null) {
      showError(fillText("noPanelToRedo", {}));
      return;
    }
    const rejection = await appendEvent({ ...panelRejected(target, reason), workId: s.nemu.id });
    if (rejection === null) return;
    // The redraw is recorded without waiting; the reply follows regardless.
    void appendEvent(artRegenerated(rejection));
    postChat({ me: false, model: "gpt-5-codex", text: chatText("rejected"), stage: "final" }, { stage: "final" });
  }

  async function take(messageId: string, act: string): Promise<void> {
    const message = read().messages.find((m) => m.id === messageId);
    const proposal = message?.proposal;
    if (!message || !proposal || proposal.taken !== undefined || pendingTakes.has(messageId)) return;
    const first = act === proposal.acts[0];
    if (first) {
      pendingTakes.add(messageId);
      let stored: EventRecord | null;
      try {
        stored = await appendEvent(pageDivided(proposalPanelCount(proposal)));
      } finally {
        pendingTakes.delete(messageId);
      }
      if (stored === null) return;
    }
    let took = false;
    change((s) => {
      const messages = s.messages.map((m) => {
        if (m.id !== messageId || !m.proposal || m.proposal.taken !== undefined) return m;
        took = true;
        return { ...m, proposal: { ...m.proposal, taken: act } };
      });
      return took ? { messages, ...(message.stage ? { stage: message.stage } : {}) } : null;
    });
    if (!took) return;
    postChat(
      first
        ? { me: false, text: chatText("afterTake"), stage: "tree" }
        : { me: false, text: chatText("afterMoreRoom"), stage: "tree", proposal: revisedProposal() },
    );
  }

  return {
    state,
    init,
    selectWork,
    selectStage: (stage) => merge({ stage }),
    setLang,
    selectSpread: (spread) => merge({ spread, toc: false }),
    goToPage: (position) => change((s) => ({ spread: spreadOfPage(position, s.twoPage), toc: false })),
    stepSpread,
    selectPanel: (panel) => merge({ panel }),
    revealIssue,
    decideIssue,
    selectLetter: (letter) => merge({ letter }),
    changeLetter,
    promptFor,
    requestArt,
    exportPress,
    setTwoPage,
    setReaderTheme: (readerTheme) => merge({ readerTheme }),
    setReader: (reader) => merge({ reader, toc: false }),
    toggleToc: () => change((s) => ({ toc: !s.toc })),
    toggleChat: () => change((s) => ({ chat: !s.chat })),
    clearSpot: () => merge({ spot: null }),
    dismissError: () => merge({ error: null }),
    say,
    take,
  };
}
