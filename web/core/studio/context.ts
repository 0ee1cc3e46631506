// What every studio operation works with: the state store, the ports, and the
// two routines all of them share, posting a chat line and recording an event.
//
// Operations that wait on a port never write back a copy of the state they
// read before waiting: each change is merged into the state current at that
// moment. Anything tied to one visit of a work (its events, decisions and
// document) is dropped when the user has moved on in the meantime; `visit`
// counts the choices of a work for that.

import { makeEvent, type EventRecord, type IdFactory } from "../events";
import { failureMessage } from "../failureText";
import type { EventStorePort, ImageGeneratorPort, ObservableStore } from "../ports";
import { fillText } from "../texts";
import type { NewStudioMessage } from "./chat";
import type { PartialEvent } from "./decisions";
import type { StudioState } from "./state";

export interface StudioContext {
  readonly state: ObservableStore<StudioState>;
  readonly factory: IdFactory;
  readonly store: EventStorePort;
  readonly imageGen: ImageGeneratorPort;
  read(): StudioState;
  merge(changes: Partial<StudioState>): void;
  /** Merges what `f` makes of the current state; null changes nothing. */
  change(f: (s: StudioState) => Partial<StudioState> | null): void;
  showError(text: string): void;
  /** Appends a message at the end of the chat, with any other changes in the same step. */
  postChat(message: NewStudioMessage, changes?: Partial<StudioState>): void;
  /** Records one event; the stored record, or null when the store refused it. */
  appendEvent(partial: PartialEvent): Promise<EventRecord | null>;
  /** The number of the current visit of a work. */
  visit(): number;
  /** Starts a new visit and returns its number. */
  nextVisit(): number;
}

export function createStudioContext(parts: {
  state: ObservableStore<StudioState>;
  factory: IdFactory;
  store: EventStorePort;
  imageGen: ImageGeneratorPort;
}): StudioContext {
  const { state, factory, store } = parts;
  let visit = 0;

  const read = () => state.getState();
  const merge = (changes: Partial<StudioState>) => state.update((s) => ({ ...s, ...changes }));
  const change = (f: (s: StudioState) => Partial<StudioState> | null) =>
    state.update((s) => {
      const changes = f(s);
      return changes === null ? s : { ...s, ...changes };
    });
  const showError = (error: string) => merge({ error });

  function postChat(message: NewStudioMessage, changes: Partial<StudioState> = {}): void {
    const posted = { id: factory.newId(), ...message };
    state.update((s) => ({ ...s, ...changes, messages: [...s.messages, posted] }));
  }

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
    // Only the work on screen lists its events; a reload may already hold it.
    change((s) => ({
      error: null,
      events:
        record.workId === s.nemu.id && !s.events.some((e) => e.id === record.id) ? [...s.events, record] : s.events,
    }));
    return record;
  }

  return {
    ...parts,
    read,
    merge,
    change,
    showError,
    postChat,
    appendEvent,
    visit: () => visit,
    nextVisit: () => (visit += 1),
  };
}
