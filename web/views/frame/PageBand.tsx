import { pageBandLabel } from "../../core/frame";
import { spreadOfPage } from "../../core/spreads";
import type { Studio } from "../../core/studio";
import { shallowEqual, useStore } from "../kit";
import { useAppText } from "./useAppText";

/** One button per page; the pages of the spread on screen are marked. */
export function PageBand({ studio }: { studio: Studio }) {
  const text = useAppText();
  const { pages, spread, twoPage } = useStore(
    studio.state,
    (s) => ({ pages: s.nemu.pages, spread: s.spread, twoPage: s.twoPage }),
    shallowEqual,
  );
  return (
    <nav className="page-band" aria-label={text("pages")}>
      {pages.map((page, index) => {
        const on = spreadOfPage(index, twoPage) === spread;
        return (
          <button
            key={page.page}
            type="button"
            className={on ? "on" : undefined}
            aria-current={on ? "page" : undefined}
            title={page.note}
            onClick={() => studio.goToPage(index)}
          >
            {pageBandLabel(page)}
          </button>
        );
      })}
    </nav>
  );
}
