// A channel over the shell's bridge that hands messages to its listener in
// the order the shell numbered them. The shell's emits may arrive out of
// order; an early one waits until every message before it has been handed on.

import type { QuillmarBridge } from "../bridge";

export interface OrderedChannel {
  /** The id to pass in a command's args. */
  readonly id: number;
  close(): void;
}

export function openOrderedChannel(
  bridge: Pick<QuillmarBridge, "channel" | "unchannel">,
  listener: (message: unknown) => void,
): OrderedChannel {
  let next = 0;
  const early = new Map<number, unknown>();
  const id = bridge.channel((message, index) => {
    if (index < next || early.has(index)) return; // already delivered or already waiting
    if (index !== next) {
      early.set(index, message);
      return;
    }
    listener(message);
    next += 1;
    while (early.has(next)) {
      const held = early.get(next);
      early.delete(next);
      next += 1;
      listener(held);
    }
  });
  return {
    id,
    close: () => bridge.unchannel(id),
  };
}
