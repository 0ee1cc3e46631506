// The studio's interface texts in Japanese and English, the one current
// language of the page, and how the language is chosen, stored and named.

export type Lang = "ja" | "en";
export type TextPair = { readonly ja: string; readonly en: string };

/**
 * Every text the interface shows from the studio core. Texts may hold {name}
 * placeholders and inline marks (** for bold, backticks for code); a blank at
 * either end is kept on purpose, since such texts are appended to others.
 */
export const appTexts = {
  // Application frame and header
  appName: { ja: "quillmar", en: "quillmar" },
  appInitial: { ja: "描", en: "Q" },
  worksideSub: { ja: "{pages}ページ・{panels}コマ", en: "{pages} pages · {panels} panels" },
  workSub: {
    ja: "{size} / {bind} / {flow} / {pages}ページ / {panels}コマ",
    en: "{size} / {bind} / {flow} / {pages} pages / {panels} panels",
  },
  split: { ja: "人／AI の分担", en: "Human / AI split" },
  noRecordYet: { ja: "記録なし", en: "nothing recorded" },
  humanShareOf: { ja: "人 {percent}%（{total}件）", en: "Human {percent}% — {total} in the record" },
  storedAt: { ja: "記録の置き場所", en: "Where the record is kept" },
  inMemoryWarning: {
    ja: "ブラウザで開いています。記録はこのタブの中だけで、閉じると消えます",
    en: "Running in a browser: the record lives in this tab only and is lost on close",
  },
  eventCount: { ja: "イベント {count} 件", en: "Record: {count}" },
  // Studio error line
  appendFailedWith: { ja: "記録できませんでした: {why}", en: "Could not store the record: {why}" },
  loadFailedWith: { ja: "記録を読めませんでした: {why}", en: "Could not read the record: {why}" },
  printFailedWith: { ja: "印刷できませんでした: {why}", en: "Could not print: {why}" },
  letterNotFound: { ja: "写植が見つかりません: {where}", en: "No such letter: {where}" },
  panelNotFound: { ja: "そのコマが見つかりません: {label}", en: "No such panel: {label}" },
  noPanelToRedo: {
    ja: "描き直すコマがありません。紙面でコマを選んでください",
    en: "No panel to redo. Pick one on the page first",
  },
  // Chat pane, issue rows and gauges
  pickPanelHint: { ja: "紙面のコマを押すと、そのコマの話になります", en: "Tap a panel on the page to talk about it" },
  composerHint: { ja: "指示する・相談する（Enter で送信）", en: "Tell it what to do, or talk it over (Enter to send)" },
  composerExample: {
    ja: "例: 「検査して」「写植を見たい」「分担は？」",
    en: "e.g. “check it”, “show the lettering”, “what's the split?”",
  },
  attachSheet: { ja: "＋ 紙面を添える", en: "+ Attach the page" },
  reasonBigPanelWeak: { ja: "大ゴマが弱い", en: "the big panel is weak" },
  reasonOrderBack: { ja: "読み順が逆行する", en: "the reading order runs backwards" },
  reasonArtOffBrief: { ja: "絵が指示と違う", en: "the art does not match the brief" },
  stageOpened: { ja: "▸ 工程「{stage}」を開きました", en: "▸ Opened the “{stage}” stage" },
  noFlagsOnPage: {
    ja: "このページの指摘は**0件**です。**通ったから良いページとは限りません** — 検査は測るだけで、良し悪しは作者の判断。",
    en: "**No flags** on this page. **Passing does not make it a good page** — the check only measures; whether it is good is the author's call.",
  },
  fixIt: { ja: "直す", en: "Fix it" },
  allowIt: { ja: "承知で通す", en: "Knowingly allow" },
  recordIt: { ja: "記録する", en: "Record it" },
  whyAllow: {
    ja: "なぜ通すのか（後から基準を見直す材料になります）",
    en: "Why allow it? (this is what a threshold gets reviewed against later)",
  },
  recordedAsFix: { ja: "▸ 直すとして記録しました", en: "▸ Recorded as: to fix" },
  recordedAsAllowed: { ja: "▸ 承知の上で通しました", en: "▸ Recorded as: knowingly allowed" },
  settleRange: { ja: "落ち着く範囲", en: "Settles within" },
  noThreshold: { ja: "基準なし", en: "no threshold" },
  minOf: { ja: "下限", en: "min" },
  maxOf: { ja: "上限", en: "max" },
  // Guide chat
  guideAnswers: {
    ja: "使い方やちょっとしたことに答えます。**作品の中身の相談は左のチャット**です。",
    en: "Answers about using the app. **The work itself goes to the chat on the left.**",
  },
  guideCanned: {
    ja: "いまの案内役は**決まった文だけ**を返します（AI に繋ぐのはこの先）。",
    en: "The guide answers with **fixed replies** for now (hooking it to an AI comes later).",
  },
  // Page renderer and reader
  blankPage: { ja: "（表紙側・白紙）", en: "(cover side — blank)" },
  backgroundOnly: { ja: "背景のみ", en: "background only" },
  cream: { ja: "生成り", en: "Cream" },
  pageCounter: { ja: "ページ（{now} / {all}）", en: "Page {now} of {all}" },
  // Art cards
  artCount: { ja: "{stage} — P.{page} に {count}コマ", en: "{stage} — {count} panels on page {page}" },
  rough: { ja: "ラフ", en: "Rough" },
  finalArt: { ja: "仕上げ", en: "Final art" },
  judgeStructureFirst: {
    ja: "**構成を先に判断してから絵を見てください。** 絵が詳しいとページが「できている」ように見えて、弱いコマ割りを通してしまいます。",
    en: "**Judge the structure first, then look at the art.** Detailed art makes a page look finished and lets a weak layout through.",
  },
  thisPageHasFlags: { ja: "**このページには指摘が {count}件あります。**", en: "**This page has {count} flags.**" },
  artCannotRunHere: {
    ja: "**この窓では絵を作れません。** 絵は**この端末の Codex CLI** で作ります（鍵を預からないための形）。アプリ（`scripts/run-studio.sh`）から開くと使えます。",
    en: "**Art cannot be made in this window.** It runs on **the Codex CLI on this machine** (so no keys are held). Open the app (`scripts/run-studio.sh`) to use it.",
  },
  // The desktop window is that app: there the agent itself is what is missing.
  artNeedsCodex: {
    ja: "`codex` コマンドが **PATH に見つかりません。** 絵は**この端末の Codex CLI** で作ります（鍵を預からないための形）。インストールしてからアプリを起動し直すと、ここで絵を作れます。",
    en: "The `codex` command **was not found on the PATH.** Art runs on **the Codex CLI on this machine** (so no keys are held). Install it and start the app again to make art here.",
  },
  artBusy: {
    ja: "**生成中… {label}**（{kind}）。**1枚2〜3分**かかります。残り {left}件。",
    en: "**Generating… {label}** ({kind}). **2–3 minutes each.** {left} left.",
  },
  artFailedRow: {
    ja: "▸ 取れませんでした（{kind}）。**構図を変えると通ることがあります。**",
    en: "▸ Nothing came back ({kind}). **Changing the composition often gets it through.**",
  },
  promptIsSent: {
    ja: "**これがそのまま送られます**（印だけ走行ごとに変わります）。",
    en: "**This is sent as-is** (only the mark changes per run).",
  },
  // Lettering editor
  letterCount: { ja: "写植 — P.{page} に {count}件", en: "Lettering — {count} on page {page}" },
  letterDragHint: {
    ja: "紙面のフキダシを**掴んで動かせます**。置き場所は絵が決まってからでないと決められないので、工程として分けてあります。**直すたびに記録が1件増えます**。",
    en: "**Drag the balloons on the page.** Where a balloon goes cannot be decided before the art is, so it has its own stage. **Every change adds one event.**",
  },
  noLetters: { ja: "このページに写植はありません。", en: "No lettering on this page." },
  tapLetterToEdit: { ja: "紙面の写植を押すと、ここで直せます。", en: "Tap a letter on the page to edit it here." },
  balloonOf: { ja: "{panel} の{kind}（{index}つ目）", en: "{kind} {index} on {panel}" },
  balloon: { ja: "フキダシ", en: "balloon" },
  sfxWord: { ja: "擬音", en: "sound effect" },
  sfxTag: { ja: "［擬音］", en: "[sfx] " },
  lineBreaksAreYours: {
    ja: "改行は**作者が決めます**（自動の折り返しをしない）。入らなければ検査が咎めます。",
    en: "**You decide the line breaks** (nothing wraps on its own). If it does not fit, the check says so.",
  },
  noTail: { ja: "なし", en: "none" },
  shapeCarriesStrength: {
    ja: "**感情の強さは形の尖り具合で伝わります** — まる＜雲型＜ギザギザ＜トゲトゲ。大きさでは付けません（棘を大きくすると台詞が入らなくなる）。",
    en: "**The shape carries the strength** — round < cloud < jagged < spiky. Not the size (bigger spikes leave no room for the line).",
  },
  // Press view
  pressSizeLine: {
    ja: "仕上がり **{trim}mm** に塗り足し **{bleed}mm** を4辺へ足して、**{sheet}mm × {pages}ページ** で出ます。断ち切りのコマは塗り足しの縁まで伸びます。",
    en: "Trim **{trim}mm** plus **{bleed}mm** of bleed on all four sides gives **{sheet}mm × {pages} pages**. Bleeding panels run to the edge of the bleed.",
  },
  pressHowTo: {
    ja: "印刷の窓で**「PDF として保存」**を選びます。用紙は **{sheet}mm**、余白は**なし**、**背景のグラフィック**を入れてください。",
    en: "In the print dialog choose **Save as PDF**. Paper **{sheet}mm**, margins **none**, and turn **background graphics** on.",
  },
  // The desktop program's print dialog has its own names for the same choices,
  // and sets the paper and margins itself.
  pressHowToDesktop: {
    ja: "印刷の窓でプリンタ**「ファイルに出力する」**を選び、出力の形式を**PDF**にします。用紙 **{sheet}mm**・余白**なし**はアプリが設定済みなので、そのままにしてください。",
    en: "In the print dialog pick the printer **Print to File** and the output format **PDF**. The paper (**{sheet}mm**) and **no margins** are already set by the app; leave them as they are.",
  },
  exportPress: { ja: "入稿用に書き出す（印刷 → PDF）", en: "Export for press (print → PDF)" },
  // Stage pane and document views
  sheetOfWork: { ja: "{label} の紙面", en: "The page for {label}" },
  howMeasured: { ja: "の測り方", en: " — how it is measured" },
  rangeHint: {
    ja: "✓ だけにしない。**範囲のどこにいるか**で出す。**基準の無い側は作らない**（札に「基準なし」と出る）。",
    en: "**Not just a tick** — it shows where in the range the value sits. **A side with no threshold is not invented** (the label says so).",
  },
  flagsCount: { ja: "{count}件", en: "{count}" },
  documentFlagsHint: {
    ja: "1ページでは見えないもの（毎ページ同じ割り方・断ち切りが1つも無い、など）。",
    en: "Things one page cannot show (the same tier shape on every page, no bleed anywhere).",
  },
  reserve: { ja: "空ける", en: "Keep clear" },
  weight: { ja: "weight", en: "weight" },
  weightOfAuthor: { ja: "（作者の重要度）", en: " (the author's weight)" },
  decideInChat: {
    ja: "判断はチャットで残す（入力欄の上に選択肢が出ています）。",
    en: "Decisions are recorded in the chat (the choices sit above the input).",
  },
  whatHappened: { ja: "この作品に起きたこと", en: "What happened to this work" },
  nothingYet: {
    ja: "まだ1件もありません。チャットで**採る**と、ここに1件増えます。",
    en: "Nothing yet. **Take** a proposal in the chat and one appears here.",
  },
  causedBy: { ja: "きっかけ", en: "caused by" },
  noStoryFor: { ja: "「{title}」の原作はまだ入っていません", en: "No story yet for “{title}”" },
  groundRulesHint: {
    ja: "ここは**下流の全部に効く**。検査も生成も、これを破ったら咎める側に回る。",
    en: "**Everything downstream reads this.** The check and the generation both side against anything that breaks it.",
  },
  storyOptional: {
    ja: "原作は**必須にしない**。pendrift の書き出しを読む場合もここに入る（一方向・読み取りのみ）。",
    en: "A source story is **not required**. A pendrift export lands here too (one way, read only).",
  },
  pageRolesHint: {
    ja: "各ページの役目と、**最後のコマ（めくりの引き）**を決める工程。",
    en: "This stage decides what each page is for and **its last panel — the pull into the turn**.",
  },
  pullOfPage: { ja: "引き", en: "Pull" },
  bleedCount: { ja: "・断ち切り {count}", en: " · {count} bleeding" },
  rtlPairing: {
    ja: "右綴じなので **P.1 は単独**。見開きで繋がるのは P.2–3 だけ。",
    en: "Right-bound, so **page 1 stands alone**. Only pages 2–3 face each other.",
  },
  // Application frame labels
  newWork: { ja: "新しい作品", en: "New work" },
  works: { ja: "作品", en: "Works" },
  chatPane: { ja: "相談の欄", en: "Chat pane" },
  hideChat: { ja: "相談の欄を隠す", en: "Hide the chat" },
  showChat: { ja: "相談の欄を出す", en: "Show the chat" },
  export: { ja: "書き出す", en: "Export" },
  read: { ja: "読む", en: "Read" },
  language: { ja: "言語", en: "Language" },
  pages: { ja: "ページ", en: "Pages" },
  close: { ja: "閉じる", en: "Close" },
  // Chat pane labels
  send: { ja: "送信", en: "Send" },
  cancel: { ja: "やめる", en: "Cancel" },
  detach: { ja: "外す", en: "Remove" },
  // Reader labels
  stages: { ja: "工程", en: "Stages" },
  spread: { ja: "見開き", en: "Spread" },
  singlePage: { ja: "単ページ", en: "Single page" },
  white: { ja: "白", en: "White" },
  black: { ja: "黒", en: "Black" },
  contents: { ja: "目次", en: "Contents" },
  // Art card labels
  askForArt: { ja: "絵を頼む", en: "Ask for art" },
  askAgain: { ja: "描き直す", en: "Draw it again" },
  showPrompt: { ja: "渡す文を見る", en: "Show the prompt" },
  hidePrompt: { ja: "渡す文を閉じる", en: "Hide the prompt" },
  // Lettering editor labels
  speech: { ja: "セリフ", en: "Line" },
  balloonType: { ja: "型", en: "Type" },
  balloonTail: { ja: "しっぽ", en: "Tail" },
  // Stage pane labels
  prevStage: { ja: "前の工程へ", en: "Previous stage" },
  nextStage: { ja: "次の工程へ", en: "Next stage" },
  readFullscreen: { ja: "読む（全画面）", en: "Read (fullscreen)" },
  flagsOnPage: { ja: "このページの指摘", en: "Flags on this page" },
  documentFlags: { ja: "作品ぜんたいの指摘", en: "Flags for the whole work" },
  panelsOnPage: { ja: "このページのコマ", en: "Panels on this page" },
  thisPanel: { ja: "このコマ", en: "This panel" },
  camera: { ja: "カメラ", en: "Camera" },
  effects: { ja: "効果", en: "Effects" },
  background: { ja: "背景", en: "Background" },
  lines: { ja: "セリフ", en: "Lines" },
  human: { ja: "人", en: "Human" },
  ai: { ja: "AI", en: "AI" },
  // Document view labels
  aim: { ja: "ねらい", en: "Aim" },
  story: { ja: "話", en: "Story" },
  cast: { ja: "登場人物", en: "Cast" },
  groundRules: { ja: "決めてあること", en: "Ground rules" },
  pageRoles: { ja: "ページの役目", en: "What each page is for" },
  seeThisPage: { ja: "このページの紙面を見る", en: "Show this page" },
} as const satisfies Record<string, TextPair>;

export type AppTextKey = keyof typeof appTexts;

export const languageNames: Readonly<Record<Lang, string>> = { ja: "日本語", en: "English" };

/** Local-storage key of the chosen interface language. */
export const LANG_STORAGE_KEY = "quil.lang";

let current: Lang = "ja";

export function currentLang(): Lang {
  return current;
}

export function setCurrentLang(lang: Lang): void {
  current = lang;
}

export function isLang(value: unknown): value is Lang {
  return value === "ja" || value === "en";
}

/** A pair's text in the given language (default: the current one). */
export function pick(pair: TextPair, lang: Lang = current): string {
  return pair[lang];
}

export function textOf(key: AppTextKey, lang: Lang = current): string {
  return appTexts[key][lang];
}

export type FillValues = Readonly<Record<string, string | number>>;

const PLACEHOLDER = /\{(\w+)\}/g;

/**
 * Fills {name} placeholders in one pass. Only the map's own keys count, so
 * {constructor} or {toString} stay as written; a name without a value too.
 */
export function fillPlaceholders(text: string, values: FillValues): string {
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

export function fillText(key: AppTextKey, values: FillValues, lang: Lang = current): string {
  return fillPlaceholders(textOf(key, lang), values);
}

// ---------------------------------------------------------------- language choice

export interface LangStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export type LangEnv = {
  /** The web view's local storage; null when there is none. */
  storage: LangStorage | null;
  /** The web view's preferred language tag; empty when there is none. */
  preferredLanguage: string;
};

/** The page's own storage and language, each read without letting a failure out. */
export function pageLangEnv(): LangEnv {
  const g = globalThis as { localStorage?: LangStorage; navigator?: { language?: string } };
  let storage: LangStorage | null;
  try {
    storage = g.localStorage ?? null;
  } catch {
    storage = null;
  }
  let preferredLanguage: string;
  try {
    preferredLanguage = g.navigator?.language ?? "";
  } catch {
    preferredLanguage = "";
  }
  return { storage, preferredLanguage };
}

/** The language to start in: the stored choice, else English for an English system, else Japanese. */
export function readLang(env: LangEnv = pageLangEnv()): Lang {
  let stored: string | null;
  try {
    stored = env.storage?.getItem(LANG_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  if (isLang(stored)) return stored;
  return (env.preferredLanguage ?? "").toLowerCase().startsWith("en") ? "en" : "ja";
}

/** Stores the chosen language; a storage that cannot be written is ignored. */
export function saveLang(lang: Lang, storage: LangStorage | null = pageLangEnv().storage): void {
  try {
    storage?.setItem(LANG_STORAGE_KEY, lang);
  } catch {
    // The choice simply is not remembered.
  }
}
