import { memo, useMemo, type ReactNode } from "react";
import Markdown, { defaultUrlTransform, type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { appLinkSlug, isAppLink } from "../../core/markup/appLinks";
import type { AppLinks } from "./appLinks";

const plugins = [remarkGfm];

function AppLinkButton({ target, appLinks, children }: { target: string; appLinks: AppLinks; children: ReactNode }) {
  const action =
    target === `${appLinks.scheme}:handoff`
      ? appLinks.handoff
      : target === `${appLinks.scheme}:feedback`
        ? appLinks.feedback
        : undefined;
  if (action) {
    return (
      <button type="button" className="qz-app-link" onClick={action}>
        {children} →
      </button>
    );
  }
  const slug = appLinkSlug(appLinks, target);
  if (slug === null || !appLinks.has(slug)) return <>{children}</>;
  const reason = appLinks.disabled?.(slug) ?? undefined;
  return (
    <button
      type="button"
      className="qz-app-link"
      disabled={reason !== undefined}
      title={reason}
      onClick={() => appLinks.open(slug)}
    >
      {children} →
    </button>
  );
}

function components(appLinks: AppLinks | undefined): Components {
  return {
    // The block form draws its own frame; the Markdown's pre is only a wrapper.
    pre: ({ children }) => <>{children}</>,
    code: ({ className, children }) => {
      const text = String(children ?? "");
      const block = text.includes("\n") || /\blanguage-/.test(className ?? "");
      return block ? (
        <pre className="qz-md-pre">
          <code>{text.replace(/\n$/, "")}</code>
        </pre>
      ) : (
        <code className="qz-md-code">{children}</code>
      );
    },
    a: ({ href, children }) => {
      const target = href ?? "";
      if (appLinks && isAppLink(appLinks, target)) {
        return (
          <AppLinkButton target={target} appLinks={appLinks}>
            {children}
          </AppLinkButton>
        );
      }
      // An address the safe filter emptied is no link at all.
      if (target === "") return <>{children}</>;
      return (
        <a href={target} target="_blank" rel="noopener noreferrer">
          {children}
        </a>
      );
    },
    // Images are never fetched: their description stands in their place.
    img: ({ alt }) => <>{alt ?? ""}</>,
  };
}

/**
 * Markdown with tables and task lists. Raw HTML in the text stays text; links of
 * the owner's scheme become buttons, every other address passes the safe filter.
 */
export const MarkdownView = memo(function MarkdownView({ text, appLinks }: { text: string; appLinks?: AppLinks }) {
  const drawn = useMemo(() => components(appLinks), [appLinks]);
  const urlTransform = useMemo(
    () => (url: string) => (appLinks && isAppLink(appLinks, url) ? url : defaultUrlTransform(url)),
    [appLinks],
  );
  return (
    <div className="qz-md">
      <Markdown remarkPlugins={plugins} components={drawn} urlTransform={urlTransform}>
        {text}
      </Markdown>
    </div>
  );
});
