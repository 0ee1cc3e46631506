import { lazy, Suspense } from "react";
import type { AppLinks } from "./appLinks";
import { loadMarkdownView } from "./loadMarkdownView";

// The Markdown stack is a third of the page's script and only the guide's
// answers use it, so it loads when the guide first opens, not with the page.
const MarkdownView = lazy(() => loadMarkdownView().then((module) => ({ default: module.MarkdownView })));

/** One answer of the guide, as Markdown with the owner's app links. */
export function GuideReply({ text, appLinks }: { text: string; appLinks?: AppLinks }) {
  return (
    <div className="qz-msg qz-assistant">
      <Suspense fallback={null}>
        <MarkdownView text={text} appLinks={appLinks} />
      </Suspense>
    </div>
  );
}
