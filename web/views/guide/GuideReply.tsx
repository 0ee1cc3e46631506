import type { AppLinks } from "./appLinks";
import { MarkdownView } from "./MarkdownView";

/** One answer of the guide, as Markdown with the owner's app links. */
export function GuideReply({ text, appLinks }: { text: string; appLinks?: AppLinks }) {
  return (
    <div className="qz-msg qz-assistant">
      <MarkdownView text={text} appLinks={appLinks} />
    </div>
  );
}
