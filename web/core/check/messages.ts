// Issue messages: every issue becomes one sentence in Japanese or English,
// built from its code and fields. This is the only place issues become text.

import { cameraLabel } from "../labels";
import type { Direction } from "../nemu";
import { currentLang, fillPlaceholders, type Lang, type TextPair } from "../texts";
import { formatDecimals, formatList, formatShortest, formatTuple } from "./format";
import {
  isWorkIssue,
  type CoveredSeverity,
  type Issue,
  type PageIssue,
  type PageIssueCode,
  type WorkIssue,
  type WorkIssueCode,
} from "./issues";
import { minAreaRatio, minWorkAreaRatio } from "./thresholds";

/** Labels of how much of a covered panel is hidden. */
export const coveredSeverityLabels: Readonly<Record<CoveredSeverity, TextPair>> = Object.freeze({
  gone: {
    ja: "消滅",
    en: "gone",
  },
  mostly: {
    ja: "大きく欠け",
    en: "mostly gone",
  },
  partly: {
    ja: "欠け",
    en: "clipped",
  },
});

/** One template per page code; {corner} of "reading-order-back" comes from the direction. */
export const pageIssueTemplates: Readonly<Record<PageIssueCode, TextPair>> = Object.freeze({
  "single-panel": {
    ja: "1ページ1コマは原則禁止",
    en: "One panel per page is not allowed as a rule",
  },
  "panels-too-few": {
    ja: "{panels}コマは少ない（基本は 5〜6、5〜8コマ）",
    en: "{panels} panels is few (5–6 is usual, 5–8 overall)",
  },
  "panels-too-many": {
    ja: "{panels}コマは多い（基本は 5〜6、5〜8コマ）",
    en: "{panels} panels is many (5–6 is usual, 5–8 overall)",
  },
  "fullwidth-run": {
    ja: "全幅コマが {run} 連続（横縞の積み重ね。縦の分割を入れる）",
    en: "{run} full-width panels in a row (stacked bands — add a vertical cut)",
  },
  "stacking-order": {
    ja: "{upper} が {lower} の上に乗っているのに、読み順では後になっている — 重なっているコマは上にあるものが先",
    en: "{upper} sits on top of {lower} but is read later — the panel on top is read first",
  },
  "coverage-low": {
    ja: "基本枠の被覆率 {coveragePct}% — コマが紙面を埋めていない（ガターは細い隙間であって空白ではない）",
    en: "Panels cover {coveragePct}% of the plate — they do not fill the page (a gutter is a thin gap, not empty space)",
  },
  "coverage-high": {
    ja: "基本枠の被覆率 {coveragePct}% — コマ間の隙間が無さすぎる",
    en: "Panels cover {coveragePct}% of the plate — almost no gutter left",
  },
  "panel-absent": {
    ja: "{panel}: 紙面に一切出ていない",
    en: "{panel}: does not appear at all",
  },
  "panel-covered": {
    ja: "{panel}: {hiddenPct}% がほかのコマに覆われている（{severityLabel}）",
    en: "{panel}: {hiddenPct}% is covered by other panels ({severityLabel})",
  },
  "covered-panels-many": {
    ja: "覆われているコマが {covered} 枚 — 小コマを乗せる演出は実物にもあるが、多すぎると読み順が崩れる",
    en: "{covered} panels are covered — inset panels are real, but too many break the reading order",
  },
  "panel-too-short": {
    ja: "{panel}: 高さ {heightMm}mm は細すぎる（最低 20mm）",
    en: "{panel}: {heightMm}mm tall is too thin (20mm at least)",
  },
  "panel-too-short-for-balloon": {
    ja: "{panel}: セリフ入りで高さ {heightMm}mm（最低 42mm）",
    en: "{panel}: {heightMm}mm tall with a balloon in it (42mm at least)",
  },
  "shot-too-narrow": {
    ja: "{panel}: 「{camera}」に幅 {widthMm}mm は狭い（この画面サイズは {needMm}mm 以上欲しい）",
    en: "{panel}: {widthMm}mm is narrow for {quotedCamera} (this shot wants {needMm}mm or more)",
  },
  "deform-too-many": {
    ja: "変形コマが {deform} コマ（上限 3）— 多用すると読みづらい。ここぞという場面に絞る",
    en: "{deform} deformed panels (3 at most) — too many make the page hard to read; save them for the moments that need them",
  },
  "tilt-not-shared": {
    ja: "斜めの辺が隣のコマと共有されていない: {tilts} — 斜めは分割線なので、線の両側のコマが同じ線に乗る",
    en: "A slanted edge is not shared with the neighbouring panel: {tilts} — a slant is a cut, so the panels on both sides sit on the same line",
  },
  "frameless-alone": {
    ja: "{panel}: 枠線なしが単独で使われている — 枠線を消すのは四角の連なりなどを目立たせるため。連なりの直前か直後でないなら枠線を引く",
    en: "{panel}: a frameless panel stands alone — dropping the frame is for setting off a run of square panels; draw the frame unless it sits next to such a run",
  },
  "frameless-with-layers": {
    ja: "{panel}: 枠線のないコマに小コマを重ねている — どこまでが1つのコマか読めない。親コマに枠線を引く",
    en: "{panel}: an inset panel sits on a frameless panel — there is no telling where one panel ends; draw the outer frame",
  },
  "layer-rect-invalid": {
    ja: "{panel}: layers[{index}] の rect が不正（{rect}）",
    en: "{panel}: layers[{index}] has an invalid rect ({rect})",
  },
  "layer-out-of-panel": {
    ja: "{panel}: layers[{index}] がコマの外に出ている（rect={rect}）— レイヤーはコマの内側を 0–1 で指す",
    en: "{panel}: layers[{index}] reaches outside the panel (rect={rect}) — a layer addresses the inside of its panel as 0–1",
  },
  "bleed-balloon-outside": {
    ja: "{panel}: 断ち切りコマのセリフ「{text}」が版面の外 — 印刷で切れる。セリフは内枠に収める",
    en: "{panel}: the line {quotedText} in a bleeding panel sits outside the plate — it will be trimmed off; keep lines inside",
  },
  "bleed-to-gutter": {
    ja: "{panel}: ノド側（{sideJa}）へ断ち切っている — 綴じ際は開いても見えにくい。断ち切るなら小口側へ",
    en: "{panel}: bleeds into the gutter ({side}) — the binding edge stays hard to see; bleed towards the outer edge",
  },
  "junction-crowded": {
    ja: "({x},{y}) に {corners} コマの角が集まっている（十字のコマ割りは読み順が分かりにくい）",
    en: "{corners} panel corners meet at ({x},{y}) (a crossroads makes the reading order unclear)",
  },
  "tier-border-tilted": {
    ja: "段の境界（横線）が傾いている — 横線は次の段へ降りる合図なので水平に保つ。斜めは縦の分割線で作る",
    en: "A tier border (horizontal line) is tilted — that line says 'drop to the next tier', so keep it level; make slants with vertical cuts",
  },
  "vcuts-aligned": {
    ja: "段をまたいで縦の分割線が揃っている箇所が {pairs} 組 — 横に進むのか下に降りるのか迷う。段ごとに縦線をずらす",
    en: "{pairs} vertical cuts line up across tiers — the reader cannot tell whether to go across or down; offset them tier by tier",
  },
  "balloon-without-reserve": {
    ja: "{panel}: フキダシがあるのに reserve が無い — 絵を空ける領域を指定しないと、人物の顔にフキダシが乗る",
    en: "{panel}: has balloons but no reserved area — without one the balloon lands on a character's face",
  },
  "area-ratio-flat": {
    ja: "最大コマ/中央値 = {ratio} — このページはコマの大小差がほぼ無い（{minAreaRatio} 以上）",
    en: "largest / median = {ratio} — the panels on this page are all much the same size ({minAreaRatio} or more)",
  },
  "biggest-is-wide": {
    ja: "{panel}: 最大コマが引きの画面（{camera}）— 大ゴマは寄り、小ゴマは引きが原則",
    en: "{panel}: the largest panel is a wide shot ({camera}) — big panels go close, small panels go wide",
  },
  "reading-order-back": {
    ja: "{from} → {to}: 読み順が{corner}へ逆行",
    en: "{from} → {to}: the reading order runs back towards the {corner}",
  },
});

export const workIssueTemplates: Readonly<Record<WorkIssueCode, TextPair>> = Object.freeze({
  "template-last-panel": {
    ja: "{pages}/{total} ページで「最下段＝全幅・断ち切り・最大コマ」になっている — テンプレ。断ち切りの位置も最大コマの位置もページごとに変わるもの",
    en: "{pages} of {total} pages end with a full-width, bleeding, largest panel — that is a template; both the bleed and the biggest panel should move page to page",
  },
  "same-tier-shape": {
    ja: "全ページが同じ段構成 {shape} — ページごとに割り方を変える",
    en: "Every page has the same tier shape {shape} — vary it page to page",
  },
  "no-deform-at-all": {
    ja: "全ページで変形コマが 0 — 動きや不安定さの場面では斜めを使う（毎ページでなくてよい）",
    en: "Not one deformed panel in the whole work — use a slant where there is movement or unease (not on every page)",
  },
  "no-bleed-at-all": {
    ja: "全ページで断ち切りが 0 — 見せゴマや場面転換で 1〜2 コマは断ち切る",
    en: "Not one bleeding panel in the whole work — let 1–2 bleed on a showpiece or a scene change",
  },
  "area-ratio-flat-doc": {
    ja: "大小差の中央値が {median} — 全体に平板（実物の作品で {minWorkAreaRatio} 未満は下位5%）",
    en: "The median size ratio is {median} — flat throughout (below {minWorkAreaRatio} is the bottom 5% of real work)",
  },
});

/** The corner the reading order runs back towards: the top of the side reading starts from. */
export const readingBackCorners: Readonly<Record<Direction, TextPair>> = Object.freeze({
  rtl: { ja: "右上", en: "top right" },
  ltr: { ja: "左上", en: "top left" },
});

/** Japanese for "ja", English for any other language. */
function messageLang(language: string): Lang {
  return language === "ja" ? "ja" : "en";
}

/** How many leading UTF-16 code units of a balloon's text a message quotes. */
const quotedTextLength = 6;

const countFields = ["panels", "run", "covered", "deform", "index", "corners", "pairs", "pages", "total"] as const;
const labelFields = ["panel", "upper", "lower", "from", "to"] as const;
const lengthFields = ["heightMm", "widthMm", "needMm"] as const;

/** The fill of every placeholder the issue's fields provide. */
function fillsOf(issue: Issue, lang: Lang): Record<string, string> {
  const fields = issue as unknown as Readonly<Record<string, unknown>>;
  // The thresholds the flat-size messages quote are the ones the checks use.
  const fills: Record<string, string> = {
    minAreaRatio: formatShortest(minAreaRatio),
    minWorkAreaRatio: formatShortest(minWorkAreaRatio),
  };
  for (const key of countFields) if (typeof fields[key] === "number") fills[key] = String(fields[key]);
  for (const key of labelFields) if (typeof fields[key] === "string") fills[key] = fields[key];
  for (const key of lengthFields) if (typeof fields[key] === "number") fills[key] = formatDecimals(fields[key], 0);
  switch (issue.code) {
    case "coverage-low":
    case "coverage-high":
      fills.coveragePct = formatDecimals(issue.coverage * 100, 0);
      break;
    case "panel-covered":
      fills.hiddenPct = formatDecimals(issue.hidden * 100, 0);
      fills.severityLabel = coveredSeverityLabels[issue.severity][lang];
      break;
    case "shot-too-narrow":
    case "biggest-is-wide":
      fills.camera = cameraLabel({ shot: issue.shot, angle: issue.angle }, lang);
      fills.quotedCamera = `"${fills.camera}"`;
      break;
    case "tilt-not-shared":
      fills.tilts =
        lang === "ja"
          ? issue.tilts.map((t) => `${t.panel}(${formatDecimals(t.tilt, 0)}°)`).join("、")
          : issue.tilts.map((t) => `${t.panel} (${formatDecimals(t.tilt, 0)}°)`).join(", ");
      break;
    case "layer-rect-invalid":
    case "layer-out-of-panel":
      fills.rect = formatList(issue.rect);
      break;
    case "bleed-balloon-outside":
      // A cut line says so: an ellipsis follows the part shown.
      fills.text = issue.text.length > quotedTextLength ? `${issue.text.slice(0, quotedTextLength)}…` : issue.text;
      fills.quotedText = `"${fills.text}"`;
      break;
    case "bleed-to-gutter":
      fills.sideJa = issue.side === "left" ? "左" : "右";
      fills.side = issue.side;
      break;
    case "junction-crowded":
      fills.x = formatDecimals(issue.at[0], 2);
      fills.y = formatDecimals(issue.at[1], 2);
      break;
    case "area-ratio-flat":
      fills.ratio = formatDecimals(issue.ratio, 2);
      break;
    case "area-ratio-flat-doc":
      fills.median = formatDecimals(issue.median, 2);
      break;
    case "same-tier-shape":
      fills.shape = formatTuple(issue.shape);
      break;
    default:
      break;
  }
  return fills;
}

function pageText(issue: PageIssue, lang: Lang, direction: Direction): string {
  const fills = fillsOf(issue, lang);
  if (issue.code === "reading-order-back") fills.corner = readingBackCorners[direction][lang];
  return fillPlaceholders(pageIssueTemplates[issue.code][lang], fills);
}

/** The message of a page issue; "reading-order-back" points to the corner of a right-bound work. */
export function pageIssueText(issue: PageIssue, language: string = currentLang()): string {
  return pageText(issue, messageLang(language), "rtl");
}

export function workIssueText(issue: WorkIssue, language: string = currentLang()): string {
  const lang = messageLang(language);
  return fillPlaceholders(workIssueTemplates[issue.code][lang], fillsOf(issue, lang));
}

/** The message of any issue; `direction` is the work's binding direction. */
export function issueText(issue: Issue, direction: Direction = "rtl", language: string = currentLang()): string {
  if (issue.code === "reading-order-back") {
    return pageText(issue, messageLang(language), direction === "ltr" ? "ltr" : "rtl");
  }
  if (isWorkIssue(issue)) return workIssueText(issue, language);
  return pageIssueText(issue, language);
}
