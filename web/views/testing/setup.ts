import { act, cleanup, configure } from "@testing-library/preact";
import { afterEach } from "vitest";

// Preact renders a state change in a microtask; a browser runs that between
// two events of the user's, so each event fired in a test has its renders and
// effects flushed before the next one, as it would in the program.
//
// What a test waits for may first have to load: the guide's Markdown view and
// the updater's calls are fetched on demand, and on a busy machine that alone
// can take seconds. Waits give up only after a bound such a machine meets
// (below the tests' own time-out), so a real fault still fails, saying what it
// waited for.
configure({
  asyncUtilTimeout: 20_000,
  eventWrapper: (dispatch) => {
    let result: unknown;
    act(() => {
      result = dispatch();
    });
    return result;
  },
});

// Preact sets a prop through the element's property when the element has one,
// else as an attribute. Browsers give every element a boolean `draggable`
// property that happy-dom lacks, so without this a view's draggable would take
// another path in the tests than in the program.
if (!("draggable" in HTMLElement.prototype)) {
  Object.defineProperty(HTMLElement.prototype, "draggable", {
    configurable: true,
    get(this: HTMLElement) {
      const set = this.getAttribute("draggable");
      if (set === "true" || set === "false") return set === "true";
      return this.localName === "img" || (this.localName === "a" && this.hasAttribute("href"));
    },
    set(this: HTMLElement, value: unknown) {
      this.setAttribute("draggable", value ? "true" : "false");
    },
  });
}

afterEach(() => {
  cleanup();
});
