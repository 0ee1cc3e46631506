// Panel art: the prompt the studio sends for one panel (both languages, line
// for line), the run's mark, the key art is filed under, the texts that
// explain a failed run, and the job queue as pure functions.

import { cameraLabel, effectsLabel, figurePositionLabel, reserveLabel } from "./labels";
import type { Camera, Character, Effect, Figure, FigurePosition, Nemu, Point, ReservePosition } from "./nemu";
import { boxOfPoints, type Paper } from "./paper";
import type { ArtFailureKind } from "./ports";
import { currentLang, pick, type Lang, type TextPair } from "./texts";

// ---------------------------------------------------------------- context

/** What a prompt quotes of a character: its name and appearance. */
type CharacterLook = Pick<Character, "name" | "features">;

export interface PanelContext {
  readonly style: string;
  /** Only the characters the panel's figures refer to, by id. */
  readonly characters: ReadonlyMap<string, CharacterLook>;
  readonly panel: {
    readonly camera: Camera;
    readonly chars: readonly Figure[];
    readonly bg: string | null;
    readonly fx: readonly Effect[];
    readonly reserve: readonly ReservePosition[];
    readonly poly: readonly Point[];
  };
}

/** The first panel with the label, pages in order; null when none has it. */
export function panelContext(nemu: Nemu, label: string): PanelContext | null {
  for (const page of nemu.pages) {
    const panel = page.panels.find((p) => p.label === label);
    if (!panel) continue;
    const chars = (panel.chars ?? []).map(({ ref, pos, expr, pose }) => ({ ref, pos, expr, pose }));
    const refs = new Set(chars.map((c) => c.ref));
    const characters = new Map<string, CharacterLook>();
    for (const c of nemu.characters) {
      if (refs.has(c.id)) characters.set(c.id, { name: c.name, features: c.features });
    }
    return {
      style: nemu.meta.style ?? "",
      characters,
      panel: {
        camera: panel.camera,
        chars,
        bg: panel.bg ?? null,
        fx: panel.fx ?? [],
        reserve: panel.reserve ?? [],
        poly: panel.poly,
      },
    };
  }
  return null;
}

/** Page number of the first page holding a panel with the label. */
export function pageNoOfLabel(nemu: Nemu, label: string): number | null {
  return nemu.pages.find((page) => page.panels.some((p) => p.label === label))?.page ?? null;
}

// ---------------------------------------------------------------- prompt input

export interface PromptPerson {
  readonly name: string;
  readonly pos: FigurePosition;
  readonly expr: string;
  readonly pose: string;
}

export interface PromptInput {
  readonly rough: boolean;
  readonly style: string;
  readonly characters: readonly CharacterLook[];
  readonly hasChars: boolean;
  readonly camera: Camera | null;
  readonly people: readonly PromptPerson[];
  readonly background: string | null;
  readonly fx: readonly Effect[];
  readonly reserve: readonly ReservePosition[];
  readonly aspect: { readonly widthMm: number; readonly heightMm: number; readonly ratio: number };
  readonly slanted: boolean;
  readonly mark: string;
}

export interface PromptOptions {
  readonly rough?: unknown;
  readonly mark: string;
  readonly paper: Paper;
}

const NO_EXPRESSION = "なし";

export function promptInputOf(context: PanelContext, options: PromptOptions): PromptInput {
  const { panel } = context;
  const characters = panel.chars.flatMap((c) => {
    const known = context.characters.get(c.ref);
    return known ? [{ name: known.name, features: known.features }] : [];
  });
  const people = panel.chars.map((c) => ({
    name: context.characters.get(c.ref)?.name ?? c.ref,
    pos: c.pos,
    expr: !c.expr || c.expr === NO_EXPRESSION ? "" : c.expr,
    pose: c.pose,
  }));
  // A bleeding panel's box includes the part beyond the trim: the art is
  // drawn for the whole box and cut afterwards.
  const box = boxOfPoints(panel.poly);
  const widthMm = box.w * options.paper.trimMm[0];
  const heightMm = box.h * options.paper.trimMm[1];
  return {
    rough: options.rough === true,
    style: context.style,
    characters,
    hasChars: panel.chars.length > 0,
    camera: panel.camera ?? null,
    people,
    background: panel.bg ? panel.bg : null,
    fx: panel.fx,
    reserve: panel.reserve,
    aspect: { widthMm, heightMm, ratio: widthMm / heightMm },
    slanted: panel.poly.length > 4,
    mark: options.mark,
  };
}

// ---------------------------------------------------------------- prompt text

export const promptLabels = {
  screen: { ja: "画面", en: "Shot" },
  people: { ja: "人物", en: "Figures" },
  background: { ja: "背景", en: "Background" },
  noBackground: { ja: "なし（白場・省略、人物のみ）", en: "none (left white, figures only)" },
  effects: { ja: "効果", en: "Effects" },
  composition: { ja: "構図", en: "Composition" },
  mark: { ja: "印", en: "Mark" },
} as const satisfies Record<string, TextPair>;

export const roughStyleText: TextPair = {
  ja:
    "ネーム（下書き）の絵。鉛筆のラフスケッチで、線だけ。塗り・網点・仕上げはしない。\n" +
    "人物の形・ポーズ・表情・視線の向き、背景の配置が分かるところまで。それ以上は描き込まない。\n",
  en:
    "A storyboard (rough) drawing. Pencil sketch, lines only — no fills, no screentone, no finish.\n" +
    "Far enough to read the figures, poses, expressions, eyelines and where the background sits. No further.\n",
};

export const artRequirements: TextPair = {
  ja:
    "\n" +
    "必須: 必ず内蔵の画像生成ツール（image_gen）を使って画像を1枚だけ作ること。コードで絵を描かないこと。\n" +
    "必須: 文字・セリフ・フキダシ・書き文字・効果音・数字・ロゴを一切描かないこと。絵のみ。\n" +
    "必須: 画像は余白なしの長方形いっぱいに描くこと（枠線・額縁をつけない）。\n",
  en:
    "\n" +
    "Required: use the built-in image generation tool (image_gen) to make exactly one image. Do not draw with code.\n" +
    "Required: draw no text, lines, balloons, sound effects, numbers or logos at all. Picture only.\n" +
    "Required: fill the whole rectangle with no margin (no frame, no border).\n",
};

export const slantNote: TextPair = {
  ja: "※ このコマは斜めに切られるが、絵は長方形いっぱいに描くこと（切るのは組版側）",
  en: "Note: this panel gets cut on a slant, but fill the whole rectangle anyway (the cutting happens in layout)",
};

const listJoint: TextPair = { ja: "、", en: ", " };

export function peopleLine(people: readonly PromptPerson[], lang: Lang = currentLang()): string {
  return people
    .map((person) => {
      const parts = [`${figurePositionLabel(person.pos, lang)}${lang === "ja" ? "に" : " "}${person.name}`];
      if (person.expr) parts.push(person.expr);
      if (person.pose) parts.push(person.pose);
      return parts.join(pick(listJoint, lang));
    })
    .join(" / ");
}

export function reserveLine(reserve: readonly ReservePosition[], lang: Lang = currentLang()): string {
  const labels = reserveLabel(reserve, lang);
  return lang === "ja"
    ? `${labels}に余白を空け、人物や重要な要素を置かないこと`
    : `Leave ${labels} empty — no figures or important elements there`;
}

export function aspectLine(aspect: PromptInput["aspect"], lang: Lang = currentLang()): string {
  const ratio = aspect.ratio.toFixed(2);
  const w = Math.round(aspect.widthMm);
  const h = Math.round(aspect.heightMm);
  return lang === "ja"
    ? `アスペクト比: ${ratio} : 1（${w}×${h}mm 相当）`
    : `Aspect ratio: ${ratio} : 1 (about ${w}×${h}mm)`;
}

/** The prompt for one run; the mark is always its last line. */
export function buildPrompt(input: PromptInput, lang: Lang = currentLang()): string {
  const label = (key: keyof typeof promptLabels) => pick(promptLabels[key], lang);
  const lines: string[] = [input.rough ? pick(roughStyleText, lang) : input.style, ""];
  for (const c of input.characters) lines.push(`${c.name}: ${c.features}`);
  if (input.hasChars) lines.push("");
  lines.push(`${label("screen")}: ${input.camera ? cameraLabel(input.camera, lang) : ""}`);
  if (input.hasChars) lines.push(`${label("people")}: ${peopleLine(input.people, lang)}`);
  lines.push(`${label("background")}: ${input.background ?? label("noBackground")}`);
  if (input.fx.length > 0) lines.push(`${label("effects")}: ${effectsLabel(input.fx, lang)}`);
  if (input.reserve.length > 0) lines.push(`${label("composition")}: ${reserveLine(input.reserve, lang)}`);
  lines.push(aspectLine(input.aspect, lang));
  if (input.slanted) lines.push(pick(slantNote, lang));
  lines.push(pick(artRequirements, lang));
  lines.push(`${label("mark")}: ${input.mark}`);
  return lines.join("\n");
}

// ---------------------------------------------------------------- marks and keys

/** "quillmar-", the label, "-" and the last 8 hex digits of the job id. */
export function markFor(label: string, jobId: string): string {
  return `quillmar-${label}-${jobId.slice(-8)}`;
}

export function artKey(workId: string, label: string, rough: boolean): string {
  return `${workId}:${label}:${rough ? "rough" : "final"}`;
}

/** The image of a panel's art of exactly this kind (no fall-back to the other), or null. */
export function artUrlOf(
  art: Readonly<Record<string, string>>,
  artUrls: Readonly<Record<string, string>>,
  workId: string,
  label: string,
  rough: boolean,
): string | null {
  const key = artKey(workId, label, rough);
  if (!Object.hasOwn(art, key)) return null;
  const sha = art[key] as string;
  return Object.hasOwn(artUrls, sha) ? (artUrls[sha] as string) : null;
}

// ---------------------------------------------------------------- failure texts

export const artFailureTexts: Readonly<Record<ArtFailureKind, TextPair>> = {
  refused: {
    ja: "断られました。**ネームの段階で分かったのは幸い** — 直接描かずに見せる構図に変えます（殴った後の静止／音と表情だけ／影・逆光で覆う）。",
    en: "It refused. **Better to find out at the storyboard stage** — show it indirectly instead (the stillness after the blow, sound and expression only, covered in shadow or backlight).",
  },
  "no-tool": {
    ja: "画像生成の道具を使わずに終わりました（コードで描こうとした）。もう一度頼めば通ることがあります。",
    en: "It finished without using the image tool (it tried to draw with code). Asking again often works.",
  },
  died: { ja: "生成が途中で落ちました。", en: "The generation died partway." },
  "no-record": {
    ja: "記録が見つかりませんでした（印の付いた走行がない）。",
    en: "No record with that mark was found.",
  },
  // Points at the command that actually starts the desktop studio.
  unavailable: {
    ja: "ここでは生成できません。**絵はこの端末の Codex CLI で作ります** — アプリ（`scripts/run-studio.sh`）から開いてください。",
    en: "Generation does not run here. **Art is made by the Codex CLI on this machine** — open the app (`scripts/run-studio.sh`).",
  },
};

const SAID_LIMIT = 300;
const QUOTA_NOTE_FROM = 95;

/** Trimmed, every run of white space made one blank, at most 300 characters. */
export function collapseSaid(said: string): string {
  return said.trim().replace(/\s+/g, " ").slice(0, SAID_LIMIT);
}

export function artFailureText(
  kind: ArtFailureKind,
  said: string,
  limitPercent: number | null,
  lang: Lang = currentLang(),
): string {
  let text = pick(artFailureTexts[kind] ?? artFailureTexts.died, lang);
  const collapsed = collapseSaid(said ?? "");
  if (collapsed !== "") text += `\n\n${lang === "ja" ? "向こうの言い分: " : "What it said: "}${collapsed}`;
  if (typeof limitPercent === "number" && limitPercent >= QUOTA_NOTE_FROM) {
    const pct = Math.round(limitPercent);
    text += lang === "ja" ? `\n\n※ 利用枠がほぼ上限（${pct}%）` : `\n\nNote: the usage quota is nearly full (${pct}%)`;
  }
  return text;
}

// ---------------------------------------------------------------- job queue

export type ArtJobState = "waiting" | "running" | "done" | "failed";

export interface ArtJob {
  readonly id: string;
  /** The work the request was made in; the built-in works share their labels. */
  readonly workId: string;
  readonly pageNo: number;
  readonly label: string;
  readonly rough: boolean;
  readonly mark: string;
  readonly state: ArtJobState;
  /** Only on a failed job: the failure kind, or "store-failed". */
  readonly note?: string;
}

/** Whether the job is for this work's panel and this kind of art. */
function isJobFor(job: ArtJob, workId: string, label: string, rough: boolean): boolean {
  return job.workId === workId && job.label === label && job.rough === rough;
}

/**
 * Both built-in works use the same labels, so a job is matched by its work
 * too: one work's job never stands for the other's panel.
 */
export function isQueued(queue: readonly ArtJob[], workId: string, label: string, rough: boolean): boolean {
  return queue.some(
    (job) => isJobFor(job, workId, label, rough) && (job.state === "waiting" || job.state === "running"),
  );
}

/** The first failed job for the work's panel and kind, or null. */
export function failedJobOf(queue: readonly ArtJob[], workId: string, label: string, rough: boolean): ArtJob | null {
  return queue.find((job) => isJobFor(job, workId, label, rough) && job.state === "failed") ?? null;
}

export function enqueueJob(queue: readonly ArtJob[], job: ArtJob): readonly ArtJob[] {
  if (isQueued(queue, job.workId, job.label, job.rough)) return queue;
  return [...queue, { ...job, state: "waiting" }];
}

function withJob(queue: readonly ArtJob[], id: string, change: (job: ArtJob) => ArtJob): readonly ArtJob[] {
  return queue.map((job) => (job.id === id ? change(job) : job));
}

export function startJob(queue: readonly ArtJob[], id: string): readonly ArtJob[] {
  return withJob(queue, id, (job) => ({ ...job, state: "running" }));
}

export function finishJob(queue: readonly ArtJob[], id: string): readonly ArtJob[] {
  return withJob(queue, id, (job) => ({ ...job, state: "done" }));
}

export function failJob(queue: readonly ArtJob[], id: string, note: string): readonly ArtJob[] {
  return withJob(queue, id, (job) => ({ ...job, state: "failed", note }));
}

export function runningJob(queue: readonly ArtJob[]): ArtJob | null {
  return queue.find((job) => job.state === "running") ?? null;
}

export function activeJobCount(queue: readonly ArtJob[]): number {
  return queue.filter((job) => job.state === "waiting" || job.state === "running").length;
}
