import { act, cleanup, configure } from "@testing-library/preact";
import { afterEach } from "vitest";

// Preact renders a state change in a microtask; a browser runs that between
// two events of the user's, so each event fired in a test has its renders and
// effects flushed before the next one, as it would in the program.
configure({
  eventWrapper: (dispatch) => {
    let result: unknown;
    act(() => {
      result = dispatch();
    });
    return result;
  },
});

afterEach(() => {
  cleanup();
});
