// The built-in works: the studio cannot create a work, so it offers these two,
// each laid out from its split tree once when the studio core loads.

import { deepFreeze } from "../deepFreeze";
import { applyTree } from "../layout";
import type { Nemu } from "../nemu";
import { paperFor } from "../paper";
import { pinchHitter } from "./pinchHitter";
import type { SampleWork, Story } from "./types";
import { umbrella } from "./umbrella";

export type { SampleWork, Story, StoryCharacter } from "./types";

/** The catalog, in the order the work list shows it. */
export const sampleWorks: readonly SampleWork[] = deepFreeze([pinchHitter, umbrella]);

export function sampleById(workId: string): SampleWork | null {
  return sampleWorks.find((work) => work.nemu.id === workId) ?? null;
}

/** Each work laid out from its own tree on its own paper; a laid-out work is never changed. */
export const laidOutSamples: readonly Nemu[] = deepFreeze(
  sampleWorks.map((work) => applyTree(work.nemu, work.tiers, paperFor(work.nemu.meta.pageSize))),
);

export function laidOutSampleById(workId: string): Nemu | null {
  return laidOutSamples.find((nemu) => nemu.id === workId) ?? null;
}

/** The studio's document at start. */
export const initialWork: Nemu = laidOutSamples[0] as Nemu;

export function storyOf(workId: string): Story | null {
  return sampleById(workId)?.story ?? null;
}
