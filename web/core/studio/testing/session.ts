// The studio every studio test starts from: a fresh one before each test, in
// Japanese, on the built-in samples, and the small reads the tests share.
// `h` is a live binding: importers always see the current test's studio.

import { beforeEach } from "vitest";
import type { Issue } from "../../check";
import { makeEvent, userActor, type EventRecord } from "../../events";
import { laidOutSamples } from "../../samples";
import { setCurrentLang } from "../../texts";
import { countingFactory, makeStudio, type Harness } from "./harness";

export let h: Harness;

/** Builds a fresh studio before each test of the calling file. */
export function freshStudioEachTest(): void {
  beforeEach(() => {
    setCurrentLang("ja");
    h = makeStudio();
  });
}

/** Puts another studio under test for the rest of the current test. */
export function replaceStudio(next: Harness): void {
  h = next;
}

export const first = laidOutSamples[0]!;
export const second = laidOutSamples[1]!;
export const idOf = (label: string, work = first) =>
  work.pages.flatMap((p) => p.panels).find((p) => p.label === label)!.id;

export const tooShort: Issue = { code: "panel-too-short", panel: "p1-3", heightMm: 12 };
export const pageWide: Issue = { code: "panels-too-few", panels: 3 };
export const sha = "ab".repeat(32);

export const s = () => h.studio.state.getState();
export const texts = () => s().messages.map((m) => m.text);
export const lastMessage = () => s().messages.at(-1)!;
export const stored = async (workId = first.id) => h.store.inner.load(workId);

const outside = countingFactory(1);

/** An event written by someone else, as if another run of the studio had stored it. */
export function eventOf(workId: string, actor = userActor): EventRecord {
  return makeEvent(outside, { workId, context: "check", type: "issue_accepted", actor, payload: {} });
}
