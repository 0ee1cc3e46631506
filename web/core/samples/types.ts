import type { SplitTree } from "../layout";
import type { Nemu } from "../nemu";

export interface StoryCharacter {
  /** The same id as the document's character. */
  readonly id: string;
  readonly name: string;
  readonly age: number;
  /** Appearance and role. */
  readonly note: string;
}

/** The source story a storyboard was made from. */
export interface Story {
  readonly title: string;
  /** One line on the form of the work. */
  readonly format: string;
  /** What the work is meant to do; paragraphs separated by a blank line, with bold markup. */
  readonly aim: string;
  /** One paragraph per entry, spoken lines in bold. */
  readonly body: readonly string[];
  /** Ground rules the storyboard must keep, one card each. */
  readonly rules: readonly string[];
  readonly chars: readonly StoryCharacter[];
}

/** A built-in work: its storyboard, the split tree it is laid out from, and its story. */
export interface SampleWork {
  readonly nemu: Nemu;
  readonly tiers: SplitTree;
  readonly story: Story;
}
