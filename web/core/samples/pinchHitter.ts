// "代打": a father's one turn at bat as a pinch hitter in an evening sandlot game,
// watched by his son. He does not hit; the son's one line closes the work.

import { buildWork, cam, characterId, figure, type WorkSpec } from "./build";
import type { SampleWork, Story } from "./types";

const code = "da1d";
const goro = characterId(code, 0);
const haruki = characterId(code, 1);
const pitcher = characterId(code, 2);

const spec: WorkSpec = {
  code,
  meta: {
    title: "代打",
    pageSize: "B5",
    writingMode: "vertical",
    direction: "rtl",
    bleedMm: 3,
    style:
      "青年漫画調のモノクロ。細いペン線で描き、影はやわらかいスクリーントーンで重ねる。舞台は夏の夕暮れどき、川沿いにある草野球のグラウンド。",
  },
  characters: [
    {
      id: goro,
      name: "ゴロウ",
      features:
        "四十八歳の男。中背で腹が少し出ている。日焼けした顔に無精ひげ、目尻に深いしわ。色あせた紺のユニフォームに、古い帽子をかぶる。",
    },
    {
      id: haruki,
      name: "ハルキ",
      features:
        "十歳の男の子。細身で小柄、短い黒髪。父のお下がりの大きすぎる帽子をかぶり、白いTシャツに紺の半ズボン。日に焼けた細い腕とすり傷のある膝。",
    },
    {
      id: pitcher,
      name: "若い投手",
      features:
        "二十二歳の青年。背が高く手足の長い細身。短髪で切れ長の目、表情が動かない。真新しい白いユニフォームに赤いアンダーシャツ、帽子のつばに触れる癖。",
    },
  ],
  pages: [
    {
      note: "状況を見せ、ベンチの端のゴロウに寄って、最後に立たせて次のページへ引く。",
      metrics: { panels: 6, tilted: 0, deform: 0, bleed: 2, fullrun: 1, ratio: 4.3787, cov: 0.9471 },
      tiers: [
        [
          {
            n: 1,
            weight: 2,
            bleed: ["top", "left", "right"],
            camera: cam("extreme-long", "eye-level"),
            bg: "夏の夕暮れの河川敷の全景。土手と鉄橋、草野球のグラウンドに、選手たちの長く伸びる影",
            fx: ["low-evening-sun"],
            reserve: ["bottom-left"],
            balloons: [{ text: "土手下の草野球\n最終回の裏", at: [0.25, 0.62], type: "mono", tail: null, w: 0.22 }],
            over: [
              {
                n: 0,
                rect: [0.823, 0.4129, 0.177, 0.2815],
                camera: cam("hands-close-up", "eye-level"),
                bg: "ベンチに開いたスコアブック、鉛筆の書き込み",
              },
            ],
          },
        ],
        [
          {
            n: 2,
            weight: 3,
            camera: cam("bust", "eye-level"),
            bg: "ベンチの端、金網越しのグラウンド",
            reserve: ["top-left"],
            chars: [figure(goro, "center", "ぼんやり前を見ている", "ベンチの端に座って帽子を膝に置いている")],
            balloons: [
              { text: "まさか\n俺に\n回るのか", at: [0.3, 0.26], type: "thought", tail: "bottom-right", w: 0.3 },
            ],
          },
          {
            n: 3,
            weight: 1,
            camera: cam("hands-close-up", "high-angle"),
            bg: "ユニフォームの膝と古い帽子",
            chars: [figure(goro, "center", "なし", "膝の上の帽子のつばを親指でなぞる")],
          },
          {
            n: 4,
            weight: 2,
            camera: cam("medium", "eye-level"),
            bg: "手書きのスコアボード、9対8、回の欄に×印",
          },
        ],
        [
          {
            n: 5,
            weight: 4,
            bleed: ["left", "bottom"],
            camera: cam("bust", "low-angle"),
            bg: "夕焼けの空とベンチの屋根の端",
            fx: ["thin-focus-lines"],
            reserve: ["top-left"],
            chars: [figure(goro, "right", "驚いて目を見開く", "帽子をつかんでベンチから立ち上がる")],
            balloons: [{ text: "代打、\nゴロウさん！", at: [0.26, 0.24], type: "shout", tail: "top-left", w: 0.3 }],
          },
        ],
      ],
    },
    {
      note: "投手と金網の外の息子を見せて、父に腹を決めさせる。",
      metrics: { panels: 5, tilted: 2, deform: 2, bleed: 2, fullrun: 1, ratio: 4.3787, cov: 0.9468 },
      tiers: [
        [
          {
            n: 1,
            weight: 2,
            bleed: ["top", "right"],
            camera: cam("long", "eye-level"),
            bg: "本塁へ続く土の道と白線、夕日",
            reserve: ["left"],
            chars: [figure(goro, "right", "なし", "バットを提げ、背中を見せて打席へ歩く")],
            sfx: [{ text: "ザッ", at: [0.3, 0.74], size: 0.2, rot: -5 }],
          },
        ],
        [
          {
            n: 2,
            weight: 3,
            camera: cam("bust", "low-angle"),
            bg: "マウンドの土、背後に沈みかけた夕日",
            fx: ["backlight"],
            reserve: ["bottom-right"],
            chars: [figure(pitcher, "center", "無表情で捕手のミットだけを見る", "帽子のつばに指先で触れる")],
            balloons: [{ text: "楽勝だろ", at: [0.74, 0.74], type: "normal", tail: "top", w: 0.24 }],
          },
          {
            n: 3,
            weight: 2,
            vcut: 13,
            camera: cam("face-close-up", "eye-level"),
            bg: "金網越しの夕方の光",
            chars: [figure(haruki, "center", "口を結んで黙っている", "フェンスの金網を両手で握る")],
          },
          {
            n: 4,
            weight: 1,
            camera: cam("hands-close-up", "eye-level"),
            bg: "擦り切れたテープを巻いたグリップ",
          },
        ],
        [
          {
            n: 5,
            weight: 4,
            bleed: ["left", "right", "bottom"],
            camera: cam("medium", "eye-level"),
            bg: "打席から見たマウンド、夕焼けの外野",
            fx: ["low-evening-sun"],
            reserve: ["top-right"],
            chars: [figure(goro, "center", "静かに投手を見据える", "打席で構え、バットを肩の上に立てる")],
            balloons: [{ text: "一球でいい", at: [0.76, 0.2], type: "thought", tail: "bottom-left", w: 0.26 }],
          },
        ],
      ],
    },
    {
      note: "ファウルで食らいつく。投手は打者を見ない。最後はゴロウの顔の大写しで溜める。",
      metrics: { panels: 6, tilted: 2, deform: 2, bleed: 0, fullrun: 0, ratio: 2.5217, cov: 0.9379 },
      tiers: [
        [
          {
            n: 1,
            weight: 3,
            vcut: 15,
            camera: cam("medium", "eye-level"),
            bg: "打席の土、舞い上がる砂",
            fx: ["speed-lines"],
            reserve: ["top-left"],
            chars: [figure(goro, "center", "歯を食いしばる", "振り遅れたバットの根元に球が当たる")],
            sfx: [{ text: "ガッ", at: [0.32, 0.3], size: 0.26, rot: -8 }],
          },
          {
            n: 2,
            weight: 2,
            camera: cam("hands-close-up", "eye-level"),
            bg: "高く上がった審判の両手と金網",
            reserve: ["bottom"],
            balloons: [{ text: "ファウル", at: [0.5, 0.76], type: "shout", tail: null, w: 0.22 }],
          },
        ],
        [
          {
            n: 3,
            weight: 3,
            camera: cam("long", "looking-up"),
            bg: "夕空へ高く上がる白球と鉄橋",
          },
          {
            n: 4,
            weight: 2,
            camera: cam("feet-close-up", "eye-level"),
            bg: "打席の白線と掘れた土",
            chars: [figure(goro, "center", "なし", "スパイクで土をならし、足場を固め直す")],
          },
          {
            n: 5,
            weight: 2,
            camera: cam("bust", "eye-level"),
            bg: "マウンド、暗くなりかけた空",
            reserve: ["top-left"],
            chars: [figure(pitcher, "center", "打者を見ず、ミットだけを見つめる", "セットに入り、静かに息を吐く")],
            balloons: [{ text: "次で終わりだ", at: [0.24, 0.18], type: "thought", tail: "bottom", w: 0.22 }],
          },
        ],
        [
          {
            n: 6,
            weight: 3,
            camera: cam("face-close-up", "eye-level"),
            bg: "暗転した背景",
            fx: ["dark-tone"],
            reserve: ["top-right"],
            chars: [figure(goro, "center", "汗を垂らし、目だけが光る", "バットを握り直して構える")],
            balloons: [{ text: "さあ、\n来い！", at: [0.76, 0.26], type: "spiky", tail: "bottom-left", w: 0.28 }],
          },
        ],
      ],
    },
    {
      note: "空振りで終わる。回想は一コマだけ。父は黙り、最後は息子の一言で閉じる。",
      metrics: { panels: 5, tilted: 0, deform: 0, bleed: 1, fullrun: 1, ratio: 5.8972, cov: 0.9478 },
      tiers: [
        [
          {
            n: 1,
            weight: 5,
            bleed: ["top", "left", "right"],
            camera: cam("medium", "low-angle"),
            bg: "打席、足元から舞う土煙と夕焼け空",
            fx: ["focus-lines", "dust-cloud"],
            reserve: ["bottom-left"],
            chars: [figure(goro, "center", "目をつぶって振り切る", "全身でバットを振り抜き、体勢が崩れる")],
            sfx: [{ text: "ブン", at: [0.26, 0.76], size: 0.3, rot: -10 }],
          },
        ],
        [
          {
            n: 2,
            weight: 3,
            camera: cam("medium", "eye-level"),
            bg: "アパートの前の空き地、春の日差し",
            fx: ["flashback"],
            reserve: ["top-right"],
            chars: [
              figure(goro, "right", "穏やかに笑う", "小さなハルキにゴムボールを下から投げる"),
              figure(haruki, "left", "夢中で笑っている", "大きすぎるグラブを両手で構える"),
            ],
            balloons: [{ text: "五年前の春", at: [0.78, 0.22], type: "mono", tail: null, w: 0.24 }],
          },
        ],
        [
          {
            n: 3,
            weight: 2,
            camera: cam("medium", "eye-level"),
            bg: "ベンチへ戻る土の道、暮れた空",
            reserve: ["left"],
            chars: [figure(goro, "center", "ヘルメットのつばで目元が隠れている", "バットを提げてベンチへ歩く")],
          },
          {
            n: 4,
            weight: 1,
            camera: cam("hands-close-up", "eye-level"),
            bg: "薄暗くなったベンチの前",
            chars: [figure(goro, "center", "なし", "ヘルメットを脱いで胸の前に持つ")],
          },
          {
            n: 5,
            weight: 3,
            camera: cam("face-close-up", "low-angle"),
            bg: "金網と一番星の出た夕空",
            reserve: ["top-left"],
            chars: [figure(haruki, "center", "少し照れたように笑う", "金網から手を離し、父を見上げる")],
            balloons: [
              { text: "いいスイング\nだったよ", at: [0.28, 0.26], type: "normal", tail: "bottom-right", w: 0.3 },
            ],
          },
        ],
      ],
    },
  ],
};

const story: Story = {
  title: "代打",
  format: "4ページ読み切り。草野球。",
  aim: [
    "**打者は打たない。**代打で呼ばれた父親の一打席を、試合の勝ち負けではなく、金網の外で見ていた息子の側から描く。",
    "しめくくりは息子のたった一言に任せる。父親には最後のページで一言も言わせない。",
  ].join("\n\n"),
  body: [
    "夏の夕方、川沿いの草野球グラウンド。一点を追う最終回の裏。ベンチの端で、ゴロウは帽子を膝に置いて試合を見ている。",
    "金網の外には十歳の息子ハルキ。麦茶を届けに来ただけで、声は出さない。",
    "監督がスコアブックを閉じて振り向く。**「代打、ゴロウさん！」** 自分に回るとは思っていなかったゴロウは、あわてて立ち上がる。",
    "マウンドには大学を出たばかりの若い投手。内野から**「楽勝だろ」**と声が飛ぶ。投手は帽子のつばに触れ、捕手のミットだけを見ている。",
    "打席のゴロウは、擦り切れたグリップを握り直す。**「一球でいい」**と胸の中でつぶやく。",
    "初球は見送り。二球目に振り遅れて当てる。**「ファウル」** 打球は夕空高く上がり、鉄橋の向こうへ消えた。",
    "投手は表情を変えない。ゴロウは足場をならして**「さあ、来い！」**と構え直す。",
    "三球目、目をつぶって振り切り、バットは空を切った。土煙の中に、五年前の春、空き地でハルキとボールを投げ合った日がよみがえる。",
    "ゴロウは黙ってヘルメットを脱ぎ、ベンチへ戻る。金網から手を離したハルキが、父を見上げて言う。**「いいスイングだったよ」**",
  ],
  rules: [
    "書き文字は「ザッ」「ガッ」「ブン」の三つだけ。ほかには入れない。",
    "回想は一コマだけ。淡いトーンで入れる。",
    "若い投手は、最後まで一度も打者の顔を見ない。",
    "最後のページで、ゴロウには一言もしゃべらせない。",
  ],
  chars: [
    {
      id: goro,
      name: "ゴロウ",
      age: 48,
      note: "草野球チームの控え。いつもベンチの端にいて声も出さない。代打で一打席だけ立つ父親。",
    },
    {
      id: haruki,
      name: "ハルキ",
      age: 10,
      note: "ゴロウの息子。父のお下がりの大きな帽子をかぶり、金網の外から黙って試合を見ている。",
    },
    {
      id: pitcher,
      name: "若い投手",
      age: 22,
      note: "相手チームのエース。大学出たての速球派。打者の顔を見ない。",
    },
  ],
};

export const pinchHitter: SampleWork = { ...buildWork(spec), story };
