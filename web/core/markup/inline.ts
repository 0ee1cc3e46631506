// Inline marks of the chat texts: **bold** and `code`, nothing else. Texts
// from outside (the user's lines, the agent's words, error texts) go through
// here too, so the result is plain spans and never markup.

export type InlineSpan = { readonly kind: "text" | "bold" | "code"; readonly text: string };

// At one position the bold form is tried first; the shortest enclosed text
// wins, and neither form reaches across a line break.
const inlineMark = /\*\*([^\n]+?)\*\*|`([^\n]+?)`/g;

export function inlineSpans(text: string): InlineSpan[] {
  const spans: InlineSpan[] = [];
  let plainFrom = 0;
  for (const match of text.matchAll(inlineMark)) {
    const at = match.index;
    if (at > plainFrom) spans.push({ kind: "text", text: text.slice(plainFrom, at) });
    spans.push(match[1] !== undefined ? { kind: "bold", text: match[1] } : { kind: "code", text: match[2]! });
    plainFrom = at + match[0].length;
  }
  if (plainFrom < text.length) spans.push({ kind: "text", text: text.slice(plainFrom) });
  return spans;
}
