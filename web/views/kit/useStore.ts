import { useCallback, useRef, useSyncExternalStore } from "react";

/** The part of an observable store the views need: read and subscribe. */
export interface ReadableStore<T> {
  getState(): T;
  subscribe(listener: (value: T) => void): () => void;
}

type Memo<T, S> = { state: T; selector: (state: T) => S; selected: S };

const identity = <T>(value: T): T => value;

/**
 * Binds a component to a store. With a selector the component renders again
 * only when the selected value changes (by `equal`, identity by default), so
 * a keystroke in the chat does not re-render the pages.
 */
export function useStore<T>(store: ReadableStore<T>): T;
export function useStore<T, S>(store: ReadableStore<T>, selector: (state: T) => S, equal?: (a: S, b: S) => boolean): S;
export function useStore<T, S>(
  store: ReadableStore<T>,
  selector: (state: T) => S = identity as (state: T) => S,
  equal: (a: S, b: S) => boolean = Object.is,
): S {
  const memo = useRef<Memo<T, S> | null>(null);
  const subscribe = useCallback((onChange: () => void) => store.subscribe(() => onChange()), [store]);
  const read = (): S => {
    const state = store.getState();
    const last = memo.current;
    if (last !== null && last.state === state && last.selector === selector) return last.selected;
    const selected = selector(state);
    // Keep handing out the old value while it is equal, so React sees no change.
    const kept = last !== null && equal(last.selected, selected) ? last.selected : selected;
    memo.current = { state, selector, selected: kept };
    return kept;
  };
  return useSyncExternalStore(subscribe, read, read);
}

/** Equal when both are the same value or hold the same items / own fields by identity. */
export function shallowEqual<S>(a: S, b: S): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keysA = Object.keys(a);
  const keysB = Object.keys(b);
  if (keysA.length !== keysB.length) return false;
  const recordA = a as Record<string, unknown>;
  const recordB = b as Record<string, unknown>;
  return keysA.every(
    (key) => Object.prototype.hasOwnProperty.call(recordB, key) && Object.is(recordA[key], recordB[key]),
  );
}
