// The guide chat: a small canned helper about using the app. It never calls
// anything outside the page; questions about the work itself, and questions
// it has no answer for, are offered back to the studio chat as a link.
import type { IdFactory } from "./events";
import type { ObservableStore, StoreFactory } from "./stores";
import { currentLang, type Lang, type TextPair } from "./texts";

export type Guide = {
  readonly id: string;
  readonly name: string;
  readonly glyph: string;
  readonly color: string;
  readonly intro: TextPair;
  readonly sample: TextPair;
};

/** A persona as the views get it, its texts in the language current when asked. */
export type GuidePersona = {
  id: string;
  name: string;
  glyph: string;
  color: string;
  intro: string;
  sample: string;
};

export type GuideMessage = {
  readonly id: string;
  readonly role: "user" | "assistant";
  readonly text: string;
  /** The question an assistant message offers to pass on to the studio chat. */
  readonly handoff?: string;
};

export type GuideChatState = {
  readonly open: boolean;
  readonly guide: string;
  readonly messages: readonly GuideMessage[];
  // The panel can show these, but the canned guide never sets them.
  readonly pending: string | null;
  readonly error: string | null;
  readonly seed: string | null;
};

const persona = (id: string, name: string, color: string, intro: TextPair, sample: TextPair): Guide => ({
  id,
  name,
  glyph: Array.from(name)[0] ?? "",
  color,
  intro,
  sample,
});

export const guides: readonly Guide[] = [
  persona(
    "nirute",
    "ニルテ",
    "#7a8f6a",
    { ja: "落ち着いていて、先に紙面を見せてくれる人。", en: "Calm. Shows you the page first." },
    {
      ja: "まず紙面を出しますね。話はそれからで大丈夫です。",
      en: "Let me put the page up first. We can talk after that.",
    },
  ),
  persona(
    "moseri",
    "モセリ",
    "#5a7aa8",
    { ja: "几帳面。数字を省かずに並べる人。", en: "Precise. Reads every number out." },
    {
      ja: "コマ数 6、大小の比 4.4、被覆 95%。範囲はそれぞれ 5〜8、下限 1.1、82〜99% です。",
      en: "6 panels, size spread 4.4, coverage 95%. The ranges are 5–8, at least 1.1, and 82–99%.",
    },
  ),
  persona(
    "kurane",
    "クラネ",
    "#c27a5a",
    {
      ja: "pendrift と同じ人。小説から続けて使う。",
      en: "The same guide as in pendrift — carry on from the novel.",
    },
    {
      ja: "小説のときと同じ要領で平気ですよ。紙面になっただけですから。",
      en: "Same as with the novel. It is just a page now.",
    },
  ),
];

export const defaultGuideId = guides[0]!.id;

function toPersona(g: Guide, lang: Lang): GuidePersona {
  return { id: g.id, name: g.name, glyph: g.glyph, color: g.color, intro: g.intro[lang], sample: g.sample[lang] };
}

export function guideList(): GuidePersona[] {
  const lang = currentLang();
  return guides.map((g) => toPersona(g, lang));
}

export function guideById(id: string): GuidePersona | null {
  const g = guides.find((x) => x.id === id);
  return g ? toPersona(g, currentLang()) : null;
}

// ---------------------------------------------------------------- starters

export const stageStarters: Readonly<Record<string, readonly TextPair[]>> = {
  check: [
    { ja: "この数値は何を測っていますか", en: "What do these numbers measure?" },
    { ja: "通れば良いページですか", en: "Does passing make it a good page?" },
  ],
  letter: [{ ja: "写植はどこで直しますか", en: "Where do I edit the lettering?" }],
  press: [{ ja: "塗り足しはどちら側に付きますか", en: "Which sides get the bleed?" }],
  tree: [{ ja: "weight は何に効きますか", en: "What does weight affect?" }],
  rough: [{ ja: "ラフはいつ出せますか", en: "When can I get a rough?" }],
  final: [{ ja: "絵はどうやってコマの形になりますか", en: "How does the art take the panel's shape?" }],
};

export const generalStarters: readonly TextPair[] = [
  { ja: "どこで何ができますか", en: "What can I do, and where?" },
  { ja: "記録はどこに貯まりますか", en: "Where does the record pile up?" },
];

export function startersIn(stage: string, lang: Lang): string[] {
  const own = Object.prototype.hasOwnProperty.call(stageStarters, stage) ? stageStarters[stage]! : [];
  return [...own, ...generalStarters].map((p) => p[lang]);
}

export function startersFor(stage: string): string[] {
  return startersIn(stage, currentLang());
}

// ---------------------------------------------------------------- answers

export type CannedAnswer = { readonly pattern: string; readonly text: TextPair };

/** Tried in this order; the first whose pattern matches answers. */
export const cannedAnswers: readonly CannedAnswer[] = [
  // Using the app
  {
    pattern: "どこで|何ができ|使い方|進め方|what can i|where do i|how do i start",
    text: {
      ja: "進めるのは**左のチャット**です。言う → 出る → 採る、を繰り返します。\n\n右のタブが9つの工程で、いま開いている工程の紙面が下に出ます。\n\n**「読む」で全画面**にすると、見開きのまま工程を切り替えて確かめられます。",
      en: "You drive it from **the chat on the left**: say it, see it, take it.\n\nThe tabs on the right are the nine stages; the page for the open stage sits below them.\n\n**“Read” goes full screen**, where you can switch stages without losing the spread.",
    },
  },
  // The record
  {
    pattern: "記録|イベント|貯ま|保存|どこに残|record|event|stored|history",
    text: {
      ja: "**採ると記録が1件増えます**（`actor` は人）。置き場所は見出しの下に出ている `events.sqlite3` です。\n\n記録は**追記だけ**で、書き換えも削除もできません（データベース側で止めています）。",
      en: "**Taking a proposal adds one event** (the `actor` is you). It lives in the `events.sqlite3` shown under the title.\n\nThe record is **append-only** — nothing can be edited or deleted (the database refuses).",
    },
  },
  // The check
  {
    pattern: "数値|測|検査|指摘|number|measure|check|flag",
    text: {
      ja: "検査は**機械的に測るだけ**の工程です。数値は ✓ ではなく**範囲の帯**で出します — 範囲のどこにいるかが見えないと、基準そのものが間違っていても気づけないからです。\n\n**通っても良いページとは限りません。** そこは作者の判断です。",
      en: "The check only **measures**. Numbers come out as **a band with a range**, not a tick — without seeing where in the range a value sits, a wrong threshold stays invisible.\n\n**Passing does not make it a good page.** That call is yours.",
    },
  },
  // Weight
  {
    pattern: "weight|大きさ|コマの大き|panel size",
    text: {
      ja: "`weight` は**作者が付ける重要度 1〜5**で、**コマの大きさはそこから出ます**。分割木の工程で、コマごとにカメラ・人物・背景・セリフと一緒に決めます。",
      en: "`weight` is **your own 1–5 importance**, and **the panel size comes out of it**. You set it in the split-tree stage along with the shot, figures, background and lines.",
    },
  },
  // Lettering
  {
    pattern: "写植|フキダシ|セリフ|letter|balloon|line",
    text: {
      ja: "写植の工程で、**紙面の上からフキダシを掴んで動かして**直します。打つたびに箱が決まり直します。\n\n型・しっぽ・セリフも同じ工程で直せて、**直すたびに記録が1件増えます**。",
      en: "In the lettering stage you **drag the balloons on the page**. The box is refitted as you type.\n\nThe type, the tail and the line itself are edited there too, and **each change adds one event**.",
    },
  },
  // Press and bleed
  {
    pattern: "塗り足し|入稿|PDF|ノド|bleed|press|print|gutter",
    text: {
      ja: "入稿の工程に、塗り足し（既定 3mm）を付けた状態が出ます。**4辺すべてに付きます** — 綴じ際も断裁されるので。\n\n「入稿用に書き出す」で印刷の窓が開くので、**PDF として保存**を選びます。",
      en: "The press stage shows the page with its bleed (3mm by default). **It goes on all four sides** — the binding edge is trimmed too.\n\n“Export for press” opens the print dialog; choose **Save as PDF**.",
    },
  },
  // Roughs and generation
  {
    pattern: "ラフ|生成|描い|rough|generate|draw",
    text: {
      ja: "ラフも仕上げも、**この端末の Codex CLI** が描きます（鍵を預かりません）。ラフ／仕上げの工程でコマごとに頼めて、**渡す文もそのまま見られます**。\n\n**1枚2〜3分**かかります。断られたときは、なぜ出なかったかが残ります。",
      en: "Both roughs and final art are drawn by **the Codex CLI on this machine** (no keys are held). Ask for them panel by panel in the rough / final stages — **the exact prompt is shown**.\n\n**Each takes 2–3 minutes.** If it refuses, the reason is kept.",
    },
  },
  // Art and clipping
  {
    pattern: "絵|クリップ|仕上げ|art|clip|final",
    text: {
      ja: "絵は**長方形で生成して、コマの形はクリップマスクで後からかけます**。多角形のまま描かせると、断ち切りや斜めのコマで破綻するためです。",
      en: "Art is **generated as a rectangle and clipped to the panel shape afterwards**. Asking for the polygon directly falls apart on bleeding and slanted panels.",
    },
  },
];

/** Questions about the work itself, which belong to the studio chat. */
export const handoffPattern =
  "大ゴマ|弱い|直し|却下|読み順|テンポ|面白|良く|悪く|どう思|かっこ|構図|演出|weak|reject|pacing|composition|staging|what do you think";

export const handoffReply: TextPair = {
  ja: "それは**作品の中身の相談**なので、左のチャットの仕事です。わたしは使い方の案内までにしています。\n\nそのまま引き渡せます。",
  en: "That is **about the work itself**, which is the chat's job — I stop at how to use the app.\n\nI can hand it over as it stands.",
};

export const fallbackReply: TextPair = {
  ja: "そこはまだ答えを持っていません。**いまの案内役は決まった文しか返しません**。\n\n作品の中身の相談なら、左のチャットへ引き渡せます。",
  en: "I do not have an answer for that. **The guide only has fixed replies for now.**\n\nIf it is about the work itself, I can hand it to the chat.",
};

export const handoffLinks = { scheme: "quil", path: "handoff" } as const;

export const handoffLabel: TextPair = { ja: "左のチャットへ引き渡す", en: "Hand this to the chat" };

// Latin letters match without regard to case; every other character as written.
const foldLatin = (s: string): string => s.replace(/[A-Z]+/g, (m) => m.toLowerCase());

/** True when the question contains any of the pattern's "|"-separated alternatives. */
export function matchesPattern(pattern: string, question: string): boolean {
  const q = foldLatin(question);
  return pattern.split("|").some((alt) => q.includes(foldLatin(alt)));
}

export function handoffSlug(messageId: string): string {
  return "m-" + messageId.toLowerCase().replace(/[^a-z0-9-]/g, "-");
}

export function handoffTarget(messageId: string): string {
  return `${handoffLinks.scheme}:${handoffLinks.path}/${handoffSlug(messageId)}`;
}

/** What the guide answers to a trimmed, non-empty question. */
export function guideAnswer(question: string): { text: TextPair; handoff: boolean } {
  if (matchesPattern(handoffPattern, question)) return { text: handoffReply, handoff: true };
  const canned = cannedAnswers.find((a) => matchesPattern(a.pattern, question));
  return canned ? { text: canned.text, handoff: false } : { text: fallbackReply, handoff: true };
}

// ---------------------------------------------------------------- the chat

export interface GuideChat {
  readonly state: ObservableStore<GuideChatState>;
  toggle(): void;
  close(): void;
  pick(id: string): void;
  reset(): void;
  send(question: string): Promise<void>;
  stop(): Promise<void>;
  takeSeed(): void;
  handoffOf(slug: string): string | null;
}

export type GuideChatOptions = { createStore: StoreFactory; factory: IdFactory };

export function createGuideChat({ createStore, factory }: GuideChatOptions): GuideChat {
  const state = createStore<GuideChatState>({
    open: false,
    guide: defaultGuideId,
    messages: [],
    pending: null,
    error: null,
    seed: null,
  });

  const post = (role: GuideMessage["role"], text: string, handoff?: string): void => {
    const id = factory.newId();
    const message: GuideMessage =
      handoff === undefined
        ? { id, role, text }
        : {
            id,
            role,
            text: `${text}\n\n[${handoffLabel[currentLang()]}](${handoffTarget(id)})`,
            handoff,
          };
    state.update((s) => ({ ...s, messages: [...s.messages, message] }));
  };

  return {
    state,
    toggle: () => state.update((s) => ({ ...s, open: !s.open })),
    close: () => state.update((s) => (s.open ? { ...s, open: false } : s)),
    pick: (id) => state.update((s) => (s.guide === id ? s : { ...s, guide: id, messages: [] })),
    reset: () => state.update((s) => (s.messages.length === 0 ? s : { ...s, messages: [] })),
    send(question) {
      const q = question.trim();
      if (q === "") return Promise.resolve();
      post("user", q);
      const answer = guideAnswer(q);
      const lang = currentLang();
      post("assistant", answer.text[lang], answer.handoff ? q : undefined);
      return Promise.resolve();
    },
    stop: () => Promise.resolve(),
    takeSeed: () => {},
    handoffOf(slug) {
      const m = state.getState().messages.find((x) => handoffSlug(x.id) === slug);
      return m?.handoff ?? null;
    },
  };
}

// ---------------------------------------------------------------- the persona menu

/** Width of the persona menu, and the margin it keeps from the window's edges. */
export const guideMenuWidth = 392;
const guideMenuMargin = 8;

/** The menu opens just under the switcher, its left edge kept inside the window. */
export function guideMenuPosition(
  switcher: { readonly bottom: number; readonly left: number },
  windowWidth: number,
): { top: number; left: number } {
  const left = Math.max(guideMenuMargin, Math.min(switcher.left, windowWidth - guideMenuWidth - guideMenuMargin));
  return { top: switcher.bottom + 6, left };
}
