/** The guide's Markdown renderer, loaded on first use (the module is fetched once). */
export const loadMarkdownView = () => import("./MarkdownView");
