import { cleanup } from "@testing-library/react";
import { afterEach, beforeAll } from "vitest";
import { preloadSplitViews } from "../splitViews";

// The views fetched apart from the first script are all there, as they are
// once the program's first screen is drawn; kit/splitView.test covers the
// moment before.
beforeAll(() => preloadSplitViews());

afterEach(() => {
  cleanup();
});
