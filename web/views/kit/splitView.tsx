import { lazy, Suspense, useState, type ComponentType } from "react";

/** A view whose module stays out of the page's first script. */
export type SplitView<P extends object> = ComponentType<P> & {
  /** Fetches the view's module once; later calls share the same fetch. */
  preload(): Promise<void>;
};

/**
 * Wraps a view the first screen does not show, so its module loads on first
 * use or when preloaded. Once loaded it renders at once, without suspending;
 * before that it suspends and draws nothing until the module is there. An
 * instance keeps the form it mounted with, so the module arriving later never
 * remounts a view that is already on screen (and never drops its state).
 */
export function splitView<P extends object>(load: () => Promise<ComponentType<P>>): SplitView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const fetchView = () =>
    (loading ??= load().then(
      (view) => (loaded = view),
      (error: unknown) => {
        // A failed fetch may be asked for again.
        loading = null;
        throw error;
      },
    ));
  const Lazy = lazy(() => fetchView().then((view) => ({ default: view })));

  function Split(props: P) {
    const [Loaded] = useState(() => loaded);
    if (Loaded !== null) return <Loaded {...props} />;
    return (
      <Suspense fallback={null}>
        <Lazy {...props} />
      </Suspense>
    );
  }
  return Object.assign(Split, { preload: () => fetchView().then(() => undefined) });
}
