// The shell's process facility, loaded on demand when the page asks for a
// restart. Ending the process is not offered: the page may only restart it.

import type { QuillmarBridge } from "../bridge";

export async function relaunch(bridge: Pick<QuillmarBridge, "invoke">): Promise<void> {
  await bridge.invoke("plugin:process|restart");
}
