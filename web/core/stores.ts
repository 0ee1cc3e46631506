// Observable state holders. Every holder of studio state builds a new value
// for every change, so a store only has to notice identity changes.
import { createStore as createZustandStore } from "zustand/vanilla";

export type Listener<T> = (value: T) => void;

export interface ObservableStore<T> {
  getState(): T;
  /** Registers a listener; the returned function removes it. */
  subscribe(listener: Listener<T>): () => void;
  /** Makes f(current) current and notifies, unless it is the identical value. */
  update(f: (current: T) => T): void;
}

export type StoreFactory = <T>(initial: T) => ObservableStore<T>;

/**
 * A store on zustand's vanilla store. The value is always replaced, never
 * merged, and is set through an updater so that a stored function or an
 * absent value is kept as it is.
 */
export const createReactiveStore: StoreFactory = <T>(initial: T): ObservableStore<T> => {
  const api = createZustandStore<T>()(() => initial);
  // One subscription per listener, so a listener added twice is called once
  // and never sees zustand's second argument. Any of its removers ends that
  // one subscription, as in the plain store.
  const removers = new Map<Listener<T>, () => void>();
  return {
    getState: () => api.getState(),
    subscribe(listener) {
      if (!removers.has(listener))
        removers.set(
          listener,
          api.subscribe((state: T) => listener(state)),
        );
      return () => {
        removers.get(listener)?.();
        removers.delete(listener);
      };
    },
    update(f) {
      const next = f(api.getState());
      api.setState(() => next, true);
    },
  };
};

/** A store without any library: one value and a set of listeners. */
export const createPlainStore: StoreFactory = <T>(initial: T): ObservableStore<T> => {
  let value = initial;
  const listeners = new Set<Listener<T>>();
  return {
    getState: () => value,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    update(f) {
      const next = f(value);
      if (Object.is(next, value)) return;
      value = next;
      for (const listener of [...listeners]) listener(next);
    },
  };
};
