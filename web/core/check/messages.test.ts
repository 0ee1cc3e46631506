import { afterEach, describe, expect, it } from "vitest";
import { currentLang, setCurrentLang } from "../texts";
import { formatDecimals, formatList, formatTuple } from "./format";
import type { Issue } from "./issues";
import { pageIssueCodes, workIssueCodes } from "./issues";
import { issueText, pageIssueText, workIssueText } from "./messages";

// Every code once (some twice), with the Japanese and the English sentence.
const golden: [Issue, string, string][] = [
  [{ code: "single-panel" }, "1ページ1コマは原則禁止", "One panel per page is not allowed as a rule"],
  [
    { code: "panels-too-few", panels: 3 },
    "3コマは少ない（基本は 5〜6、5〜8コマ）",
    "3 panels is few (5–6 is usual, 5–8 overall)",
  ],
  [
    { code: "panels-too-many", panels: 10 },
    "10コマは多い（基本は 5〜6、5〜8コマ）",
    "10 panels is many (5–6 is usual, 5–8 overall)",
  ],
  [
    { code: "fullwidth-run", run: 3 },
    "全幅コマが 3 連続（横縞の積み重ね。縦の分割を入れる）",
    "3 full-width panels in a row (stacked bands — add a vertical cut)",
  ],
  [
    { code: "stacking-order", lower: "p1-2", upper: "p1-3" },
    "p1-3 が p1-2 の上に乗っているのに、読み順では後になっている — 重なっているコマは上にあるものが先",
    "p1-3 sits on top of p1-2 but is read later — the panel on top is read first",
  ],
  [
    { code: "coverage-low", coverage: 0.8 },
    "基本枠の被覆率 80% — コマが紙面を埋めていない（ガターは細い隙間であって空白ではない）",
    "Panels cover 80% of the plate — they do not fill the page (a gutter is a thin gap, not empty space)",
  ],
  [
    { code: "coverage-high", coverage: 0.996 },
    "基本枠の被覆率 100% — コマ間の隙間が無さすぎる",
    "Panels cover 100% of the plate — almost no gutter left",
  ],
  [{ code: "panel-absent", panel: "p2-1" }, "p2-1: 紙面に一切出ていない", "p2-1: does not appear at all"],
  [
    { code: "panel-covered", panel: "p1-3", hidden: 1 - 0.875, severity: "partly" },
    "p1-3: 13% がほかのコマに覆われている（欠け）",
    "p1-3: 13% is covered by other panels (clipped)",
  ],
  [
    { code: "panel-covered", panel: "p1-3", hidden: 0.3, severity: "mostly" },
    "p1-3: 30% がほかのコマに覆われている（大きく欠け）",
    "p1-3: 30% is covered by other panels (mostly gone)",
  ],
  [
    { code: "panel-covered", panel: "p1-3", hidden: 0.6, severity: "gone" },
    "p1-3: 60% がほかのコマに覆われている（消滅）",
    "p1-3: 60% is covered by other panels (gone)",
  ],
  [
    { code: "covered-panels-many", covered: 3 },
    "覆われているコマが 3 枚 — 小コマを乗せる演出は実物にもあるが、多すぎると読み順が崩れる",
    "3 panels are covered — inset panels are real, but too many break the reading order",
  ],
  [
    { code: "panel-too-short", panel: "p1-4", heightMm: 19.5 },
    "p1-4: 高さ 20mm は細すぎる（最低 20mm）",
    "p1-4: 20mm tall is too thin (20mm at least)",
  ],
  [
    { code: "panel-too-short-for-balloon", panel: "p1-4", heightMm: 41.49 },
    "p1-4: セリフ入りで高さ 41mm（最低 42mm）",
    "p1-4: 41mm tall with a balloon in it (42mm at least)",
  ],
  [
    { code: "shot-too-narrow", panel: "p1-5", widthMm: 30.5, needMm: 34.1, shot: "bust", angle: "low-angle" },
    "p1-5: 「バストアップ・あおり」に幅 31mm は狭い（この画面サイズは 34mm 以上欲しい）",
    'p1-5: 31mm is narrow for "Bust shot · Low angle" (this shot wants 34mm or more)',
  ],
  [
    { code: "deform-too-many", deform: 4 },
    "変形コマが 4 コマ（上限 3）— 多用すると読みづらい。ここぞという場面に絞る",
    "4 deformed panels (3 at most) — too many make the page hard to read; save them for the moments that need them",
  ],
  [
    {
      code: "tilt-not-shared",
      tilts: [
        { panel: "p1-2", tilt: 7.4 },
        { panel: "p1-4", tilt: 12.5 },
      ],
    },
    "斜めの辺が隣のコマと共有されていない: p1-2(7°)、p1-4(13°) — 斜めは分割線なので、線の両側のコマが同じ線に乗る",
    "A slanted edge is not shared with the neighbouring panel: p1-2 (7°), p1-4 (13°) — a slant is a cut, so the panels on both sides sit on the same line",
  ],
  [
    { code: "frameless-alone", panel: "p3-2" },
    "p3-2: 枠線なしが単独で使われている — 枠線を消すのは四角の連なりなどを目立たせるため。連なりの直前か直後でないなら枠線を引く",
    "p3-2: a frameless panel stands alone — dropping the frame is for setting off a run of square panels; draw the frame unless it sits next to such a run",
  ],
  [
    { code: "frameless-with-layers", panel: "p3-2" },
    "p3-2: 枠線のないコマに小コマを重ねている — どこまでが1つのコマか読めない。親コマに枠線を引く",
    "p3-2: an inset panel sits on a frameless panel — there is no telling where one panel ends; draw the outer frame",
  ],
  [
    { code: "layer-rect-invalid", panel: "p2-2", index: 1, rect: [0, 0, 1.2] },
    "p2-2: layers[1] の rect が不正（[0, 0, 1.2]）",
    "p2-2: layers[1] has an invalid rect ([0, 0, 1.2])",
  ],
  [
    { code: "layer-out-of-panel", panel: "p2-2", index: 0, rect: [0, 0, 1.2, 1] },
    "p2-2: layers[0] がコマの外に出ている（rect=[0, 0, 1.2, 1]）— レイヤーはコマの内側を 0–1 で指す",
    "p2-2: layers[0] reaches outside the panel (rect=[0, 0, 1.2, 1]) — a layer addresses the inside of its panel as 0–1",
  ],
  [
    { code: "bleed-balloon-outside", panel: "p1-1", text: "ここはどこなんだろう" },
    "p1-1: 断ち切りコマのセリフ「ここはどこな…」が版面の外 — 印刷で切れる。セリフは内枠に収める",
    'p1-1: the line "ここはどこな…" in a bleeding panel sits outside the plate — it will be trimmed off; keep lines inside',
  ],
  [
    { code: "bleed-balloon-outside", panel: "p1-1", text: "代打、\nゴロ" },
    "p1-1: 断ち切りコマのセリフ「代打、\nゴロ」が版面の外 — 印刷で切れる。セリフは内枠に収める",
    'p1-1: the line "代打、\nゴロ" in a bleeding panel sits outside the plate — it will be trimmed off; keep lines inside',
  ],
  [
    { code: "bleed-balloon-outside", panel: "p1-1", text: "行くぞ" },
    "p1-1: 断ち切りコマのセリフ「行くぞ」が版面の外 — 印刷で切れる。セリフは内枠に収める",
    'p1-1: the line "行くぞ" in a bleeding panel sits outside the plate — it will be trimmed off; keep lines inside',
  ],
  [
    { code: "bleed-to-gutter", panel: "p1-1", side: "right" },
    "p1-1: ノド側（右）へ断ち切っている — 綴じ際は開いても見えにくい。断ち切るなら小口側へ",
    "p1-1: bleeds into the gutter (right) — the binding edge stays hard to see; bleed towards the outer edge",
  ],
  [
    { code: "bleed-to-gutter", panel: "p2-5", side: "left" },
    "p2-5: ノド側（左）へ断ち切っている — 綴じ際は開いても見えにくい。断ち切るなら小口側へ",
    "p2-5: bleeds into the gutter (left) — the binding edge stays hard to see; bleed towards the outer edge",
  ],
  [
    { code: "junction-crowded", at: [0.5, 0.125], corners: 4 },
    "(0.50,0.13) に 4 コマの角が集まっている（十字のコマ割りは読み順が分かりにくい）",
    "4 panel corners meet at (0.50,0.13) (a crossroads makes the reading order unclear)",
  ],
  [
    { code: "tier-border-tilted" },
    "段の境界（横線）が傾いている — 横線は次の段へ降りる合図なので水平に保つ。斜めは縦の分割線で作る",
    "A tier border (horizontal line) is tilted — that line says 'drop to the next tier', so keep it level; make slants with vertical cuts",
  ],
  [
    { code: "vcuts-aligned", pairs: 2 },
    "段をまたいで縦の分割線が揃っている箇所が 2 組 — 横に進むのか下に降りるのか迷う。段ごとに縦線をずらす",
    "2 vertical cuts line up across tiers — the reader cannot tell whether to go across or down; offset them tier by tier",
  ],
  [
    { code: "balloon-without-reserve", panel: "p4-2" },
    "p4-2: フキダシがあるのに reserve が無い — 絵を空ける領域を指定しないと、人物の顔にフキダシが乗る",
    "p4-2: has balloons but no reserved area — without one the balloon lands on a character's face",
  ],
  [
    { code: "area-ratio-flat", ratio: 1.005 },
    "最大コマ/中央値 = 1.00 — このページはコマの大小差がほぼ無い（1.1 以上）",
    "largest / median = 1.00 — the panels on this page are all much the same size (1.1 or more)",
  ],
  [
    { code: "biggest-is-wide", panel: "p1-6", shot: "long", angle: "eye-level" },
    "p1-6: 最大コマが引きの画面（ロング・水平）— 大ゴマは寄り、小ゴマは引きが原則",
    "p1-6: the largest panel is a wide shot (Long shot · Eye level) — big panels go close, small panels go wide",
  ],
  [
    { code: "reading-order-back", from: "p1-2", to: "p1-3" },
    "p1-2 → p1-3: 読み順が右上へ逆行",
    "p1-2 → p1-3: the reading order runs back towards the top right",
  ],
  [
    { code: "template-last-panel", pages: 3, total: 4 },
    "3/4 ページで「最下段＝全幅・断ち切り・最大コマ」になっている — テンプレ。断ち切りの位置も最大コマの位置もページごとに変わるもの",
    "3 of 4 pages end with a full-width, bleeding, largest panel — that is a template; both the bleed and the biggest panel should move page to page",
  ],
  [
    { code: "same-tier-shape", shape: [4] },
    "全ページが同じ段構成 (4,) — ページごとに割り方を変える",
    "Every page has the same tier shape (4,) — vary it page to page",
  ],
  [
    { code: "same-tier-shape", shape: [2, 3, 1] },
    "全ページが同じ段構成 (2, 3, 1) — ページごとに割り方を変える",
    "Every page has the same tier shape (2, 3, 1) — vary it page to page",
  ],
  [
    { code: "no-deform-at-all" },
    "全ページで変形コマが 0 — 動きや不安定さの場面では斜めを使う（毎ページでなくてよい）",
    "Not one deformed panel in the whole work — use a slant where there is movement or unease (not on every page)",
  ],
  [
    { code: "no-bleed-at-all" },
    "全ページで断ち切りが 0 — 見せゴマや場面転換で 1〜2 コマは断ち切る",
    "Not one bleeding panel in the whole work — let 1–2 bleed on a showpiece or a scene change",
  ],
  [
    { code: "area-ratio-flat-doc", median: 1.375 },
    "大小差の中央値が 1.38 — 全体に平板（実物の作品で 1.45 未満は下位5%）",
    "The median size ratio is 1.38 — flat throughout (below 1.45 is the bottom 5% of real work)",
  ],
];

describe("issue messages", () => {
  const saved = currentLang();
  afterEach(() => setCurrentLang(saved));

  it.each(golden)("%j", (issue, ja, en) => {
    expect(issueText(issue, "rtl", "ja")).toBe(ja);
    expect(issueText(issue, "rtl", "en")).toBe(en);
  });

  it("covers all 33 codes", () => {
    const codes = new Set(golden.map(([issue]) => issue.code));
    expect(codes.size).toBe(33);
    expect([...pageIssueCodes, ...workIssueCodes].every((code) => codes.has(code))).toBe(true);
  });

  it("points a left-bound work's backward reading to the top left; no direction means right-bound", () => {
    const issue = { code: "reading-order-back", from: "p1-2", to: "p1-3" } as const;
    expect(issueText(issue, "ltr", "ja")).toBe("p1-2 → p1-3: 読み順が左上へ逆行");
    expect(issueText(issue, "ltr", "en")).toBe("p1-2 → p1-3: the reading order runs back towards the top left");
    setCurrentLang("en");
    expect(issueText(issue)).toBe("p1-2 → p1-3: the reading order runs back towards the top right");
    setCurrentLang("ja");
    expect(issueText(issue)).toBe("p1-2 → p1-3: 読み順が右上へ逆行");
  });

  it("speaks English for any language other than Japanese, and the current language by default", () => {
    const issue = { code: "panel-absent", panel: "p2-1" } as const;
    expect(pageIssueText(issue, "fr")).toBe("p2-1: does not appear at all");
    expect(workIssueText({ code: "no-bleed-at-all" }, "de")).toMatch(/^Not one bleeding panel/);
    setCurrentLang("en");
    expect(pageIssueText(issue)).toBe("p2-1: does not appear at all");
    setCurrentLang("ja");
    expect(workIssueText({ code: "no-bleed-at-all" })).toMatch(/^全ページで断ち切りが 0/);
  });
});

describe("number formats", () => {
  it.each([
    [12.5, 0, "13"],
    [0.125, 2, "0.13"],
    [1.005, 2, "1.00"],
    [2.5, 0, "3"],
    [84.5, 0, "85"],
    [7, 2, "7.00"],
    [-0.125, 2, "-0.13"],
  ] as const)("%d with %i decimals reads %s (a tie goes away from zero)", (value, decimals, text) => {
    expect(formatDecimals(value, decimals)).toBe(text);
  });

  it("writes lists and tuples", () => {
    expect(formatList([0, 0, 1.2, 1])).toBe("[0, 0, 1.2, 1]");
    expect(formatList([0.1 + 0.2])).toBe("[0.30000000000000004]");
    expect(formatList([])).toBe("[]");
    expect(formatTuple([4])).toBe("(4,)");
    expect(formatTuple([2, 3, 1])).toBe("(2, 3, 1)");
    expect(formatTuple([])).toBe("()");
  });
});
