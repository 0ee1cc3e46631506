import { describe, expect, it } from "vitest";
import {
  activeJobCount,
  artFailureText,
  artKey,
  artUrlOf,
  buildPrompt,
  enqueueJob,
  failedJobOf,
  failJob,
  finishJob,
  isQueued,
  markFor,
  pageNoOfLabel,
  panelContext,
  promptInputOf,
  runningJob,
  startJob,
  type ArtJob,
} from "./art";
import { paperFor } from "./paper";
import { tinyWork } from "./studio/testing/fixtures";

const paper = paperFor("B5");

function prompt(label: string, rough: boolean, mark: string, lang: "ja" | "en") {
  const context = panelContext(tinyWork(), label);
  if (!context) throw new Error(`no panel ${label}`);
  return buildPrompt(promptInputOf(context, { rough, mark, paper }), lang);
}

describe("panelContext", () => {
  it("takes the first panel with the label and only the characters it shows", () => {
    const context = panelContext(tinyWork(), "p1-2")!;
    expect(context.style).toBe("モノクロ、細いペン線。");
    expect([...context.characters.keys()]).toHaveLength(2);
    expect(context.panel.fx).toEqual(["focus-lines", "dust-cloud"]);
    const bare = panelContext(tinyWork(), "p1-4")!;
    expect(bare.characters.size).toBe(0);
    expect(bare.panel).toMatchObject({ chars: [], fx: [], reserve: [], bg: "" });
    expect(panelContext(tinyWork(), "p9-9")).toBeNull();
    expect(pageNoOfLabel(tinyWork(), "p2-1")).toBe(2);
    expect(pageNoOfLabel(tinyWork(), "p9-9")).toBeNull();
  });
});

describe("promptInputOf", () => {
  it("skips unknown characters but names the figure by its reference", () => {
    const input = promptInputOf(panelContext(tinyWork(), "p2-1")!, { mark: "m", paper });
    expect(input.characters).toEqual([]);
    expect(input.hasChars).toBe(true);
    expect(input.people[0]?.name).toBe("0199f4c0-0000-7000-8000-cccc000000ff");
    expect(input.rough).toBe(false);
  });

  it("counts only the boolean true as a rough and drops the expression なし", () => {
    const context = panelContext(tinyWork(), "p1-2")!;
    expect(promptInputOf(context, { rough: "yes", mark: "m", paper }).rough).toBe(false);
    const input = promptInputOf(context, { rough: true, mark: "m", paper });
    expect(input.rough).toBe(true);
    expect(input.people.map((p) => p.expr)).toEqual(["ぼんやり前を見ている", ""]);
    expect(input.characters[0]?.name).toBe("ゴロウ");
    expect(input.slanted).toBe(true);
    expect(input.aspect.widthMm).toBeCloseTo(72.8, 10);
    expect(input.aspect.heightMm).toBeCloseTo(115.65, 10);
  });

  it("is not slanted with four points, even on a slant", () => {
    const work = tinyWork();
    const context = panelContext(work, "p1-4")!;
    const tilted = {
      ...context,
      panel: {
        ...context.panel,
        poly: [
          [0.3, 0.3],
          [0.1, 0.35],
          [0.1, 0.5],
          [0.3, 0.45],
        ] as const,
      },
    };
    expect(promptInputOf(tilted, { mark: "m", paper }).slanted).toBe(false);
  });
});

describe("buildPrompt", () => {
  it("writes a final-art prompt in Japanese", () => {
    expect(prompt("p1-2", false, "quillmar-p1-2-0000abcd", "ja")).toBe(
      [
        "モノクロ、細いペン線。",
        "",
        "ゴロウ: 48歳、日焼けした父親",
        "ハルキ: 10歳、野球帽の息子",
        "",
        "画面: バストアップ・水平",
        "人物: 画面中央にゴロウ、ぼんやり前を見ている、ベンチの端に座って帽子を膝に置いている / 画面左にハルキ、立っている",
        "背景: 夕方の河川敷",
        "効果: 集中線、土煙",
        "構図: 左上と下部に余白を空け、人物や重要な要素を置かないこと",
        "アスペクト比: 0.63 : 1（73×116mm 相当）",
        "※ このコマは斜めに切られるが、絵は長方形いっぱいに描くこと（切るのは組版側）",
        "",
        "必須: 必ず内蔵の画像生成ツール（image_gen）を使って画像を1枚だけ作ること。コードで絵を描かないこと。",
        "必須: 文字・セリフ・フキダシ・書き文字・効果音・数字・ロゴを一切描かないこと。絵のみ。",
        "必須: 画像は余白なしの長方形いっぱいに描くこと（枠線・額縁をつけない）。",
        "",
        "印: quillmar-p1-2-0000abcd",
      ].join("\n"),
    );
  });

  it("writes the same panel in English", () => {
    expect(prompt("p1-2", false, "quillmar-p1-2-0000abcd", "en")).toBe(
      [
        "モノクロ、細いペン線。",
        "",
        "ゴロウ: 48歳、日焼けした父親",
        "ハルキ: 10歳、野球帽の息子",
        "",
        "Shot: Bust shot · Eye level",
        "Figures: Frame center ゴロウ, ぼんやり前を見ている, ベンチの端に座って帽子を膝に置いている / Frame left ハルキ, 立っている",
        "Background: 夕方の河川敷",
        "Effects: Focus lines, Dust cloud",
        "Composition: Leave Top left and Bottom empty — no figures or important elements there",
        "Aspect ratio: 0.63 : 1 (about 73×116mm)",
        "Note: this panel gets cut on a slant, but fill the whole rectangle anyway (the cutting happens in layout)",
        "",
        "Required: use the built-in image generation tool (image_gen) to make exactly one image. Do not draw with code.",
        "Required: draw no text, lines, balloons, sound effects, numbers or logos at all. Picture only.",
        "Required: fill the whole rectangle with no margin (no frame, no border).",
        "",
        "Mark: quillmar-p1-2-0000abcd",
      ].join("\n"),
    );
  });

  it("writes a rough of a panel without characters or background", () => {
    expect(prompt("p1-4", true, "quillmar-p1-4-12345678", "en")).toBe(
      [
        "A storyboard (rough) drawing. Pencil sketch, lines only — no fills, no screentone, no finish.",
        "Far enough to read the figures, poses, expressions, eyelines and where the background sits. No further.",
        "",
        "",
        "Shot: Medium shot · Eye level",
        "Background: none (left white, figures only)",
        "Aspect ratio: 0.71 : 1 (about 36×51mm)",
        "",
        "Required: use the built-in image generation tool (image_gen) to make exactly one image. Do not draw with code.",
        "Required: draw no text, lines, balloons, sound effects, numbers or logos at all. Picture only.",
        "Required: fill the whole rectangle with no margin (no frame, no border).",
        "",
        "Mark: quillmar-p1-4-12345678",
      ].join("\n"),
    );
    expect(prompt("p1-4", true, "m", "ja").split("\n").slice(0, 5)).toEqual([
      "ネーム（下書き）の絵。鉛筆のラフスケッチで、線だけ。塗り・網点・仕上げはしない。",
      "人物の形・ポーズ・表情・視線の向き、背景の配置が分かるところまで。それ以上は描き込まない。",
      "",
      "",
      "画面: ミドル・水平",
    ]);
  });

  it("leaves the shot empty without a camera and keeps the mark last", () => {
    const input = promptInputOf(panelContext(tinyWork(), "p1-4")!, { mark: "quillmar-x", paper });
    const text = buildPrompt({ ...input, camera: null }, "ja");
    expect(text).toContain("\n画面: \n");
    expect(text.endsWith("\n印: quillmar-x")).toBe(true);
  });
});

describe("marks and keys", () => {
  it("marks a run with the label and the last 8 digits of the job id", () => {
    expect(markFor("p1-2", "0199f4c0-da1d-7000-8000-0000a1b2c3d4")).toBe("quillmar-p1-2-a1b2c3d4");
  });

  it("files art by work, label and kind", () => {
    expect(artKey("w", "p1-2", true)).toBe("w:p1-2:rough");
    expect(artKey("w", "p1-2", false)).toBe("w:p1-2:final");
  });

  it("finds a panel's image of exactly the kind asked for", () => {
    const art = { "w:p1-2:final": "f".repeat(64), "w:p1-3:rough": "r".repeat(64), "v:p1-2:rough": "r".repeat(64) };
    const urls = { ["f".repeat(64)]: "data:final", ["r".repeat(64)]: "data:rough" };
    expect(artUrlOf(art, urls, "w", "p1-2", false)).toBe("data:final");
    expect(artUrlOf(art, urls, "w", "p1-2", true)).toBeNull();
    expect(artUrlOf(art, urls, "w", "p1-3", true)).toBe("data:rough");
    expect(artUrlOf(art, urls, "w", "p1-3", false)).toBeNull();
    expect(artUrlOf(art, {}, "w", "p1-2", false)).toBeNull();
    expect(artUrlOf(art, urls, "w", "constructor", false)).toBeNull();
  });
});

describe("artFailureText", () => {
  const long = `${"あ".repeat(150)}\n\n  ${"b ".repeat(200)}`;
  it.each([
    ["died", "", null, "ja", "生成が途中で落ちました。"],
    ["died", "  \n ", 50, "en", "The generation died partway."],
    [
      "no-record",
      " out of  credits\n",
      null,
      "en",
      "No record with that mark was found.\n\nWhat it said: out of credits",
    ],
    ["died", "x", 94.6, "ja", "生成が途中で落ちました。\n\n向こうの言い分: x"],
    ["died", "", 95, "ja", "生成が途中で落ちました。\n\n※ 利用枠がほぼ上限（95%）"],
    ["died", "", 97.4, "en", "The generation died partway.\n\nNote: the usage quota is nearly full (97%)"],
    [
      "no-tool",
      "said",
      99.5,
      "ja",
      "画像生成の道具を使わずに終わりました（コードで描こうとした）。もう一度頼めば通ることがあります。\n\n向こうの言い分: said\n\n※ 利用枠がほぼ上限（100%）",
    ],
  ] as const)("%s / %j / %s in %s", (kind, said, limit, lang, want) => {
    expect(artFailureText(kind, said, limit, lang)).toBe(want);
  });

  it("shows a long said as one line of its first 300 characters", () => {
    const text = artFailureText("refused", long, null, "ja");
    const said = text.split("向こうの言い分: ")[1]!;
    expect(said).toHaveLength(300);
    expect(said).not.toMatch(/\n| {2}/);
    expect(said.startsWith(`${"あ".repeat(150)} b b`)).toBe(true);
  });

  it("sends users to the command that starts the studio, in both languages", () => {
    for (const lang of ["ja", "en"] as const) {
      const text = artFailureText("unavailable", "", null, lang);
      expect(text).toContain("`scripts/run-studio.sh`");
      expect(text).not.toContain("nemto");
    }
  });

  it("has a text for every failure kind", () => {
    for (const kind of ["refused", "no-tool", "died", "no-record", "unavailable"] as const) {
      expect(artFailureText(kind, "", null, "en").length).toBeGreaterThan(10);
    }
  });
});

describe("job queue", () => {
  const job = (id: string, label: string, rough: boolean, workId = "work-a"): ArtJob => ({
    id,
    workId,
    pageNo: 1,
    label,
    rough,
    mark: `quillmar-${label}-${id}`,
    state: "waiting",
  });

  it("queues one job per label and kind while it is waiting or running", () => {
    let q = enqueueJob([], job("1", "p1-2", true));
    expect(q[0]?.state).toBe("waiting");
    const same = enqueueJob(q, job("2", "p1-2", true));
    expect(same).toBe(q);
    q = enqueueJob(q, job("3", "p1-2", false));
    expect(q).toHaveLength(2);
    q = startJob(q, "1");
    expect(runningJob(q)?.id).toBe("1");
    expect(activeJobCount(q)).toBe(2);
    expect(isQueued(q, "work-a", "p1-2", true)).toBe(true);
    q = failJob(q, "1", "refused");
    expect(q[0]).toMatchObject({ state: "failed", note: "refused" });
    expect(isQueued(q, "work-a", "p1-2", true)).toBe(false);
    q = enqueueJob(q, job("4", "p1-2", true));
    q = finishJob(startJob(q, "4"), "4");
    expect(q.map((j) => [j.id, j.state])).toEqual([
      ["1", "failed"],
      ["3", "waiting"],
      ["4", "done"],
    ]);
    expect(runningJob(q)).toBeNull();
    expect(activeJobCount(q)).toBe(1);
  });

  it("keeps the jobs of works that share a label apart", () => {
    let q = enqueueJob([], job("1", "p1-2", true, "work-a"));
    q = enqueueJob(q, job("2", "p1-2", true, "work-b"));
    expect(q).toHaveLength(2);
    q = failJob(startJob(q, "1"), "1", "refused");
    expect(failedJobOf(q, "work-a", "p1-2", true)?.id).toBe("1");
    expect(failedJobOf(q, "work-b", "p1-2", true)).toBeNull();
    expect(failedJobOf(q, "work-a", "p1-2", false)).toBeNull();
    q = failJob(q, "2", "died");
    expect(failedJobOf(q, "work-b", "p1-2", true)?.note).toBe("died");
    expect(isQueued(q, "work-b", "p1-2", true)).toBe(false);
  });

  it("never changes the queue it is given", () => {
    const q = Object.freeze([Object.freeze(job("1", "p1-2", true))]);
    startJob(q, "1");
    failJob(q, "1", "died");
    expect(q[0]?.state).toBe("waiting");
  });
});
