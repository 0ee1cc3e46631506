import { panelCount } from "../../core/frame";
import { laidOutSamples } from "../../core/samples";
import type { Studio } from "../../core/studio";
import { useStore } from "../kit";
import { useAppText } from "./useAppText";

/** The built-in sample works; pressing one opens it. */
export function WorkList({ studio }: { studio: Studio }) {
  const text = useAppText();
  const openId = useStore(studio.state, (s) => s.nemu.id);
  return (
    <ul className="work-list">
      {laidOutSamples.map((work) => (
        <li key={work.id}>
          <button
            type="button"
            className={work.id === openId ? "work on" : "work"}
            aria-current={work.id === openId ? "true" : undefined}
            onClick={() => void studio.selectWork(work.id)}
          >
            {work.meta.title}
            <span className="sub">{text("worksideSub", { pages: work.pages.length, panels: panelCount(work) })}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}
