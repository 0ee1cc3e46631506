import type { PageIssue } from "../issues";
import type { PageMeasures } from "./measures";

/** One rule of the page check: adds the issues it finds, in its own order, to those found so far. */
export type PageRule = (page: PageMeasures, issues: PageIssue[]) => void;
