// Display texts for the work document's vocabulary, in both languages, and the
// getters that turn keys, cameras and key lists into text. Each getter takes a
// language and otherwise uses the current interface language.

import type {
  Angle,
  BalloonType,
  Camera,
  Direction,
  Effect,
  FigurePosition,
  PageSize,
  ReservePosition,
  Shot,
  TailDirection,
  WritingMode,
} from "./nemu";
import { currentLang, type Lang, type TextPair } from "./texts";

/** The studio's stages, in the order their tabs are shown. */
export type Stage = "story" | "beats" | "tree" | "layout" | "check" | "rough" | "letter" | "final" | "press";

type LabelTable<K extends string> = Readonly<Record<K, TextPair>>;

export const stageLabels: LabelTable<Stage> = Object.freeze({
  story: { ja: "原作", en: "Source" },
  beats: { ja: "ページ割り", en: "Page plan" },
  tree: { ja: "分割木", en: "Split tree" },
  layout: { ja: "コマ割り", en: "Panels" },
  check: { ja: "検査", en: "Check" },
  rough: { ja: "ラフ", en: "Rough" },
  letter: { ja: "写植", en: "Lettering" },
  final: { ja: "仕上げ", en: "Final art" },
  press: { ja: "入稿", en: "Press" },
});

/** What each stage is for; text between double asterisks is shown bold. */
export const stageNotes: LabelTable<Stage> = Object.freeze({
  story: {
    ja: "話・登場人物・決めごと。**ここはまだ漫画ではない** — コマも大きさも決めない。",
    en: "Story, cast, ground rules. **Not comics yet** — no panels, no sizes.",
  },
  beats: {
    ja: "ページの役目と**最後のコマ（めくりの引き）**を決める。",
    en: "What each page is for, and **the last panel that pulls the turn**.",
  },
  tree: {
    ja: "コマごとに**重要度 weight 1〜5**とカメラ・人物・背景・セリフ。**大きさは weight から出る**。",
    en: "Per panel: **weight 1–5**, camera, cast, background, lines. **Size follows weight**.",
  },
  layout: {
    ja: "多角形にしたもの。**枠だけにして絵に頼らず**テンポと強弱を見る。",
    en: "The polygons. **Frames only** — judge rhythm without leaning on the art.",
  },
  check: {
    ja: "機械的に測る工程。**通っても良いページとは限らない** — そこは作者の判断。",
    en: "Measured by machine. **Passing is not the same as good** — that call is the author's.",
  },
  rough: {
    ja: "判断のためのラフ絵。**ここで捨てれば仕上げの絵を無駄にしない**。",
    en: "Roughs to judge from. **Throwing one out here costs no finished art**.",
  },
  letter: {
    ja: "フキダシを紙面の上で動かして直す工程。**打つたびに箱が決まり直す**。",
    en: "Move balloons on the page. **The box is recomputed on every keystroke**.",
  },
  final: {
    ja: "本番の絵。**絵は長方形で生成し、コマの形はクリップマスクで後からかける**。",
    en: "Final art. **Generated as rectangles; the panel shape is clipped on afterwards**.",
  },
  press: {
    ja: "仕上がりの外へ塗り足し（既定 3mm）を**4辺すべて**に足した状態。断裁のズレを吸収する。",
    en: "The trim size with bleed (3mm by default) on **all four sides**, to absorb trimming drift.",
  },
});

export const shotLabels: LabelTable<Shot> = Object.freeze({
  "extreme-long": { ja: "超ロング", en: "Extreme long shot" },
  long: { ja: "ロング", en: "Long shot" },
  medium: { ja: "ミドル", en: "Medium shot" },
  bust: { ja: "バストアップ", en: "Bust shot" },
  "face-close-up": { ja: "顔のクローズアップ", en: "Face close-up" },
  "chest-close-up": { ja: "胸元のクローズアップ", en: "Chest close-up" },
  "hands-close-up": { ja: "手元のクローズアップ", en: "Hands close-up" },
  "feet-close-up": { ja: "足元のクローズアップ", en: "Feet close-up" },
  "full-body": { ja: "全身", en: "Full body" },
  "eyes-close-up": { ja: "目のクローズアップ", en: "Eyes close-up" },
  "distant-view": { ja: "遠景", en: "Distant view" },
  "whole-view": { ja: "全景", en: "Whole view" },
});

export const angleLabels: LabelTable<Angle> = Object.freeze({
  "eye-level": { ja: "水平", en: "Eye level" },
  "low-angle": { ja: "あおり", en: "Low angle" },
  "high-angle": { ja: "俯瞰", en: "High angle" },
  "looking-up": { ja: "見上げ", en: "Looking up" },
});

/** Between a shot and an angle. */
export const cameraSeparator: TextPair = Object.freeze({ ja: "・", en: " · " });

export const effectLabels: LabelTable<Effect> = Object.freeze({
  "low-evening-sun": { ja: "夕方の斜光", en: "Low evening sun" },
  backlight: { ja: "逆光", en: "Backlight" },
  "focus-lines": { ja: "集中線", en: "Focus lines" },
  "thin-focus-lines": { ja: "細い集中線", en: "Thin focus lines" },
  "speed-lines": { ja: "スピード線", en: "Speed lines" },
  "dark-tone": { ja: "トーン暗め", en: "Dark tone" },
  "dust-cloud": { ja: "土煙", en: "Dust cloud" },
  flashback: { ja: "回想", en: "Flashback" },
});

/** Reserve positions: where the art leaves room for lettering. */
export const positionLabels: LabelTable<ReservePosition> = Object.freeze({
  "top-left": { ja: "左上", en: "Top left" },
  top: { ja: "上部", en: "Top" },
  "top-right": { ja: "右上", en: "Top right" },
  left: { ja: "左側", en: "Left" },
  center: { ja: "中央", en: "Center" },
  right: { ja: "右側", en: "Right" },
  "bottom-left": { ja: "左下", en: "Bottom left" },
  bottom: { ja: "下部", en: "Bottom" },
  "bottom-right": { ja: "右下", en: "Bottom right" },
});

export const balloonTypeLabels: LabelTable<BalloonType> = Object.freeze({
  normal: { ja: "ふつう", en: "Plain" },
  thought: { ja: "思考", en: "Thought" },
  mono: { ja: "四角（説明）", en: "Box (narration)" },
  shout: { ja: "ギザギザ（叫び）", en: "Jagged (shout)" },
  spiky: { ja: "トゲトゲ（強い）", en: "Spiky (emphatic)" },
  cloud: { ja: "雲型（声が大きい）", en: "Cloud (loud)" },
  cloud2: { ja: "二重雲型（特別な声）", en: "Double cloud (special voice)" },
  none: { ja: "枠なし", en: "No outline" },
});

export const tailLabels: LabelTable<TailDirection> = Object.freeze({
  top: { ja: "上", en: "Top" },
  bottom: { ja: "下", en: "Bottom" },
  left: { ja: "左", en: "Left" },
  right: { ja: "右", en: "Right" },
  "top-left": { ja: "左上", en: "Top left" },
  "top-right": { ja: "右上", en: "Top right" },
  "bottom-left": { ja: "左下", en: "Bottom left" },
  "bottom-right": { ja: "右下", en: "Bottom right" },
});

export const figurePositionLabels: LabelTable<FigurePosition> = Object.freeze({
  left: { ja: "画面左", en: "Frame left" },
  center: { ja: "画面中央", en: "Frame center" },
  right: { ja: "画面右", en: "Frame right" },
});

export const pageSizeLabels: LabelTable<PageSize> = Object.freeze({
  B5: { ja: "B5", en: "B5" },
  A5: { ja: "A5", en: "A5" },
  B6: { ja: "B6", en: "B6" },
  shinsho: { ja: "新書判", en: "Shinsho (112×174)" },
  B4: { ja: "B4", en: "B4" },
});

export const bindingLabels: LabelTable<Direction> = Object.freeze({
  rtl: { ja: "右綴じ", en: "Right-to-left" },
  ltr: { ja: "左綴じ", en: "Left-to-right" },
});

export const flowLabels: LabelTable<WritingMode> = Object.freeze({
  vertical: { ja: "縦書き", en: "Vertical" },
  horizontal: { ja: "横書き", en: "Horizontal" },
});

export function shotLabel(shot: Shot, lang: Lang = currentLang()): string {
  return shotLabels[shot][lang];
}

export function angleLabel(angle: Angle, lang: Lang = currentLang()): string {
  return angleLabels[angle][lang];
}

/** Shot and angle, e.g. "手元のクローズアップ・水平" / "Hands close-up · Eye level". */
export function cameraLabel(camera: Camera, lang: Lang = currentLang()): string {
  return shotLabel(camera.shot, lang) + cameraSeparator[lang] + angleLabel(camera.angle, lang);
}

export function effectsLabel(list: readonly Effect[], lang: Lang = currentLang()): string {
  return list.map((effect) => effectLabels[effect][lang]).join(lang === "ja" ? "、" : ", ");
}

export function reserveLabel(list: readonly ReservePosition[], lang: Lang = currentLang()): string {
  return list.map((position) => positionLabels[position][lang]).join(lang === "ja" ? "と" : " and ");
}

export function figurePositionLabel(position: FigurePosition, lang: Lang = currentLang()): string {
  return figurePositionLabels[position][lang];
}

export function pageSizeLabel(pageSize: PageSize, lang: Lang = currentLang()): string {
  return pageSizeLabels[pageSize][lang];
}

export function bindingLabel(direction: Direction, lang: Lang = currentLang()): string {
  return bindingLabels[direction][lang];
}

export function flowLabel(writingMode: WritingMode, lang: Lang = currentLang()): string {
  return flowLabels[writingMode][lang];
}
