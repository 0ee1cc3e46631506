import { Fragment, useMemo } from "react";
import { inlineSpans } from "../../core/markup/inline";

/** Text with **bold** and `code` spans, built as elements; nothing in the text is ever read as HTML. */
export function InlineMarkup({ text }: { text: string }) {
  const spans = useMemo(() => inlineSpans(text), [text]);
  return (
    <>
      {spans.map((span, i) =>
        span.kind === "bold" ? (
          <strong key={i}>{span.text}</strong>
        ) : span.kind === "code" ? (
          <code key={i}>{span.text}</code>
        ) : (
          <Fragment key={i}>{span.text}</Fragment>
        ),
      )}
    </>
  );
}
