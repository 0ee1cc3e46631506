// Which panel lies on top: the same order the page renderer paints in.

import type { Panel } from "../nemu";

/** Rank of each panel in the list given, 0 = bottom; without `z` the first panel is on top. */
export function stackRanks(panels: readonly Pick<Panel, "z">[]): number[] {
  const keyed = panels.map((panel, position) => ({
    position,
    key: panel.z ?? -position,
  }));
  keyed.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : b.position - a.position));
  const ranks = new Array<number>(panels.length);
  keyed.forEach((entry, rank) => {
    ranks[entry.position] = rank;
  });
  return ranks;
}
