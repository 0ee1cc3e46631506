import { useLayoutEffect } from "react";

/**
 * Names the document after the work while the press view is shown: print
 * dialogs propose the document's title as the PDF's file name (the desktop
 * program reads it when the page prints). The former title comes back when
 * the view goes.
 */
export function useDocumentTitle(title: string): void {
  useLayoutEffect(() => {
    const before = document.title;
    document.title = title;
    return () => {
      document.title = before;
    };
  }, [title]);
}
