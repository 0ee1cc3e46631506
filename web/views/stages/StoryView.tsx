import { storyOf } from "../../core/samples";
import { paragraphsOf } from "../../core/stagePane";
import type { Studio } from "../../core/studio";
import { InlineMarkup } from "../chat";
import { useStore } from "../kit";
import { useAppText } from "../frame/useAppText";

/** The work's source story: aim, story, cast and ground rules. */
export function StoryView({ studio }: { studio: Studio }) {
  const t = useAppText();
  const workId = useStore(studio.state, (s) => s.nemu.id);
  const title = useStore(studio.state, (s) => s.nemu.meta.title);
  const story = storyOf(workId);
  if (story === null) {
    return (
      <div className="doc">
        <div className="hint">{t("noStoryFor", { title })}</div>
      </div>
    );
  }
  return (
    <div className="doc">
      <h4>{t("aim")}</h4>
      <div className="card aim">
        {paragraphsOf(story.aim).map((paragraph, i) => (
          <p key={i}>
            <InlineMarkup text={paragraph} />
          </p>
        ))}
      </div>
      <h4>{t("story")}</h4>
      {story.body.map((paragraph, i) => (
        <p key={i}>
          <InlineMarkup text={paragraph} />
        </p>
      ))}
      <h4>{t("cast")}</h4>
      {story.chars.map((c) => (
        <div key={c.id} className="card">
          <div className="kv">
            <span className="k">
              {c.name}（{c.age}）
            </span>
            <span>{c.note}</span>
          </div>
        </div>
      ))}
      <h4>{t("groundRules")}</h4>
      <div className="hint">
        <InlineMarkup text={t("groundRulesHint")} />
      </div>
      {story.rules.map((rule) => (
        <div key={rule} className="card rule">
          <InlineMarkup text={rule} />
        </div>
      ))}
      <div className="hint">
        <InlineMarkup text={t("storyOptional")} />
      </div>
    </div>
  );
}
