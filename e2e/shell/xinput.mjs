// Real X input for the checks: this WebDriver cannot simulate input in the
// program, so they type and drag with real X events on the test display
// (XTEST), through a small tool built here from xinput.c.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { waitFor } from "./webdriver.mjs";

/** Builds the tool; `xinput(...steps)` runs steps (see xinput.c), `remove()` deletes the tool. */
export function realInput() {
  const helpers = mkdtempSync(join(tmpdir(), "quillmar-xinput-"));
  const tool = join(helpers, "xinput");
  execFileSync("cc", [
    "-O1",
    "-o",
    tool,
    fileURLToPath(new URL("xinput.c", import.meta.url)),
    "-l:libXtst.so.6",
    "-l:libX11.so.6",
  ]);
  return {
    xinput: (...steps) => execFileSync(tool, steps.map(String)),
    remove: () => rmSync(helpers, { recursive: true, force: true }),
  };
}

/** Where the program window's top-left corner lies on the screen. */
export function windowOrigin() {
  const info = execFileSync("xwininfo", ["-name", "quillmar"], {
    encoding: "utf8",
  });
  const x = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)?.[1]);
  const y = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)?.[1]);
  return { x, y };
}

/**
 * Where the page's top-left corner lies on the screen: the window's own title
 * bar and shadow come first. Found by moving the pointer and asking the page
 * where it saw it.
 */
export async function pageOrigin(session, xinput) {
  const origin = windowOrigin();
  await session.execute(`window.seenPointer = null;
    window.addEventListener("pointermove", (e) => { window.seenPointer = { x: e.clientX, y: e.clientY }; }, { once: true });`);
  xinput("move", origin.x + 300, origin.y + 300);
  const seen = await waitFor(() => session.execute(`return window.seenPointer;`));
  if (!seen) throw new Error("the page saw no pointer");
  return { x: origin.x + 300 - seen.x, y: origin.y + 300 - seen.y };
}
