import { describe, expect, it } from "vitest";
import { createPlainStore, createReactiveStore, type StoreFactory } from "./stores";

describe.each([
  ["createReactiveStore", createReactiveStore],
  ["createPlainStore", createPlainStore],
] as [string, StoreFactory][])("%s", (_name, createStore) => {
  it("notifies every listener in subscription order, only for a new value", () => {
    const store = createStore({ n: 0 });
    const calls: string[] = [];
    store.subscribe((v) => calls.push(`a${v.n}`));
    store.subscribe((v) => calls.push(`b${v.n}`));
    store.update((s) => s);
    expect(calls).toEqual([]);
    store.update((s) => ({ n: s.n + 1 }));
    expect(calls).toEqual(["a1", "b1"]);
    expect(store.getState()).toEqual({ n: 1 });
  });

  it("replaces the value whole, never merging", () => {
    const store = createStore<Record<string, number>>({ a: 1, b: 2 });
    store.update(() => ({ c: 3 }));
    expect(store.getState()).toEqual({ c: 3 });
  });

  it("stores any value, an absent one and a function included", () => {
    const store = createStore<unknown>(1);
    const seen: unknown[] = [];
    store.subscribe((v) => seen.push(v));
    store.update(() => undefined);
    expect(store.getState()).toBeUndefined();
    const fn = () => "kept";
    store.update(() => fn);
    expect(store.getState()).toBe(fn);
    store.update(() => null);
    expect(seen).toEqual([undefined, fn, null]);
  });

  it("stops notifying a removed listener", () => {
    const store = createStore(0);
    const seen: number[] = [];
    const off = store.subscribe((v) => seen.push(v));
    store.update(() => 1);
    off();
    store.update(() => 2);
    expect(seen).toEqual([1]);
  });

  it("counts a listener added twice once", () => {
    const store = createStore(0);
    let calls = 0;
    const listener = () => calls++;
    store.subscribe(listener);
    store.subscribe(listener);
    store.update(() => 1);
    expect(calls).toBe(1);
  });

  it("still counts a listener once after an earlier remover runs late", () => {
    // Views subscribe and unsubscribe as they mount and unmount; a remover
    // kept from an earlier subscription must not leave the listener counted twice.
    const store = createStore(0);
    let calls = 0;
    const listener = () => calls++;
    const offFirst = store.subscribe(listener);
    const offSecond = store.subscribe(listener);
    offFirst();
    store.subscribe(listener);
    offSecond();
    store.subscribe(listener);
    store.update(() => 1);
    expect(calls).toBe(1);
    offFirst();
    store.update(() => 2);
    expect(calls).toBe(1);
  });
});
