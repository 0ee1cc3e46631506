// "持ち手": a grandmother and her grandchild wait out the repair of their
// umbrella in the rain, until the grandchild takes over holding it.

import { buildWork, cam, characterId, figure, type WorkSpec } from "./build";
import type { SampleWork, Story } from "./types";

const code = "c17e";
const fumi = characterId(code, 0);
const natsu = characterId(code, 1);
const repairer = characterId(code, 2);

const spec: WorkSpec = {
  code,
  meta: {
    title: "持ち手",
    pageSize: "B5",
    writingMode: "vertical",
    direction: "rtl",
    bleedMm: 3,
    style: [
      "日常ものの漫画。細いペン線で描き、影は控えめにして、色は落ち着いた淡い色調でまとめる。",
      "場所は商店街のはずれにある小さな傘修理店の軒先と、その前の濡れた歩道だけにして、ほかの場所は描かない。",
      "カメラは常に通り側に置き、店のほうを向ける。",
      "フミは画面の右、ナツは画面の左に立たせ、二人の背丈にはどのコマでも頭ひとつ分の差をつける。",
      "傘は最初から最後まで同じ一本で、くすんだ黄色の無地、持ち手は曲がった木で細かい傷がある。",
      "ナツの右肩の雨じみは最初のページから最後のコマまで消さずに残す。",
      "雨は細く、風のない日のようにまっすぐ降らせる。",
      "絵の中に文字、フキダシ、書き文字は描き込まない。",
    ].join(""),
  },
  characters: [
    {
      id: fumi,
      name: "フミ",
      features:
        "七十二歳の女性。小柄で背が少し丸い。白髪をうしろでまとめ、灰色のカーディガンに紺のスカート。目尻の笑いじわと、しわの深い手。",
    },
    {
      id: natsu,
      name: "ナツ",
      features: "十九歳。祖母より頭ひとつ背が高い。短髪に紺のパーカー、右肩に雨じみ。",
    },
    {
      id: repairer,
      name: "修理屋",
      features: "五十五歳の男性。がっしりした体つきで、老眼鏡を鼻にかける。紺の前掛けに腕まくり。",
    },
  ],
  pages: [
    {
      note: "雨の日、傘修理店の軒先に祖母と孫が並ぶ。修理屋が黄色い傘の骨の折れを見つけ、ナツはまだ使うのかと聞く。フミは昔から同じ傘だと答え、ナツは傷だらけの持ち手に目を落とす。場所と三人と傘を、このページで全部見せておく。",
      metrics: { panels: 6, tilted: 0, deform: 0, bleed: 0, fullrun: 0, ratio: 2, cov: 0.9383 },
      tiers: [
        [
          {
            n: 1,
            weight: 2,
            camera: cam("long"),
            bg: "商店街のはずれにある小さな傘修理店の軒先を、通りの側から見る。ガラス戸に手書きの貼り紙、店の中には修理を待つ傘が並ぶ。トタンの軒から雨だれが落ち、濡れた歩道と向かいの店先に細い雨がまっすぐ降っている。",
            chars: [
              figure(fumi, "right", "少し息を弾ませている", "畳んだ黄色い傘を両手で差し出す"),
              figure(natsu, "left", "雨を気にしている", "軒下に半身だけ入り、空を見上げる"),
              figure(repairer, "center", "眼鏡越しに傘を見る", "作業台の向こうから手を伸ばす"),
            ],
          },
          {
            n: 2,
            weight: 1,
            camera: cam("chest-close-up"),
            bg: "軒先のトタン屋根の縁から落ちる雨だれ",
            chars: [
              figure(fumi, "right", "ほっとした顔", "カーディガンの襟元を押さえる"),
              figure(natsu, "left", "少し顔をしかめる", "濡れた右肩を手で払う"),
            ],
          },
        ],
        [
          {
            n: 3,
            weight: 2,
            camera: cam("hands-close-up"),
            bg: "作業台の上に開いた黄色い傘、内側に折れた骨が一本",
            reserve: ["top-right"],
            chars: [figure(repairer, "center", "老眼鏡越しに真剣な目つき", "折れた骨を指でつまんで曲がりを確かめる")],
            balloons: [{ text: "骨が一本\n折れてますね", at: [0.77, 0.34], type: "normal", tail: "top-left" }],
          },
          {
            n: 4,
            weight: 3,
            camera: cam("bust"),
            bg: "軒下の薄暗がり、背後に店のガラス戸",
            reserve: ["top-right"],
            chars: [figure(natsu, "left", "少しあきれたように笑う", "祖母を見下ろして首をかしげる")],
            balloons: [
              {
                text: "おばあちゃん、\nこんなに古い傘、\nまだ使うつもりなの？",
                at: [0.76, 0.37],
                type: "normal",
                tail: "bottom-left",
              },
            ],
          },
        ],
        [
          {
            n: 5,
            weight: 4,
            camera: cam("bust"),
            bg: "ガラス戸に映る二人の影、雨に煙る向かいの商店街",
            reserve: ["top-left"],
            chars: [
              figure(fumi, "right", "目を細めて笑う", "孫を見上げる"),
              figure(natsu, "left", "少し驚いている", "祖母を見下ろす"),
            ],
            balloons: [
              {
                text: "あんたが\n小さいころから\nずっとこれよ",
                at: [0.25, 0.31],
                type: "normal",
                tail: "bottom-right",
              },
            ],
          },
          {
            n: 6,
            weight: 2,
            camera: cam("hands-close-up"),
            bg: "作業台の端に置かれた傘の、曲がった木の持ち手",
            reserve: ["top-right"],
            chars: [figure(natsu, "left", "懐かしそうに見つめる", "持ち手の傷を人差し指でなぞる")],
            balloons: [{ text: "持つとこ、\n傷だらけだね", at: [0.67, 0.31], type: "normal", tail: "top-left" }],
          },
        ],
      ],
    },
    {
      note: "修理を待つあいだの静かなページ。三人をそれぞれ短く見せ、修理屋の手元で時間が進んでいることを伝える。修理屋の一言のあとは、二人が並んで雨を見ているだけの大きめのコマで間をとる。セリフはこの一つだけ。",
      metrics: { panels: 6, tilted: 0, deform: 0, bleed: 0, fullrun: 0, ratio: 3.5859, cov: 0.9412 },
      tiers: [
        [
          {
            n: 1,
            weight: 2,
            camera: cam("bust"),
            bg: "軒下のベンチ、ガラス戸の中に並ぶ修理待ちの傘",
            chars: [figure(fumi, "center", "静かに雨を見ている", "ベンチに浅く腰かけ、膝の上で手を重ねる")],
          },
          {
            n: 2,
            weight: 1,
            camera: cam("feet-close-up"),
            bg: "雨に濡れた歩道と軒の境目、水たまりに落ちる雨粒",
            chars: [figure(natsu, "center", "所在なさそう", "濡れたスニーカーのつま先を軒の内側へ引く")],
          },
          {
            n: 3,
            weight: 2,
            camera: cam("hands-close-up"),
            bg: "作業台の上の新しい骨、ペンチと糸、黄色い布",
            chars: [figure(repairer, "center", "黙って手元に集中する", "新しい骨を糸で留めていく")],
          },
        ],
        [
          {
            n: 4,
            weight: 3,
            camera: cam("bust"),
            bg: "店の奥の棚と裸電球の明かり、壁に掛かった古い傘",
            reserve: ["top-right"],
            chars: [figure(repairer, "left", "手を止めずに少しだけ笑う", "老眼鏡を指で押し上げる")],
            balloons: [
              { text: "柄はいい木だ。\nまだまだ持ちますよ", at: [0.77, 0.28], type: "normal", tail: "bottom-left" },
            ],
          },
          {
            n: 5,
            weight: 2,
            camera: cam("medium"),
            bg: "軒下に並んで立つ二人の前を、細い雨がまっすぐに落ちる",
            chars: [
              figure(fumi, "right", "誇らしげに小さくうなずく", "ベンチから立って店の中をのぞく"),
              figure(natsu, "left", "退屈そうに雨を見る", "パーカーのポケットに手を入れて立つ"),
            ],
          },
        ],
        [
          {
            n: 6,
            weight: 4,
            camera: cam("bust"),
            bg: "雨越しに見る軒先、ガラス戸に映るにじんだ信号の色と傘の列",
            chars: [
              figure(fumi, "right", "黙って雨を見ている", "孫の隣に立ち、少し顔を上げて前を向く"),
              figure(natsu, "left", "黙って雨を見ている", "祖母より頭ひとつ高い位置で前を向く"),
            ],
          },
        ],
      ],
    },
    {
      note: "フミがナツの濡れた右肩に気づき、雨が入っていないかと聞く。ナツは平気だと笑うが、フミの手はしばらく肩から離れない。見上げる祖母と見下ろす孫の背丈の差をはっきり見せる。上の段だけを断ち切りにして、外の雨を紙面に入れる。",
      metrics: { panels: 5, tilted: 0, deform: 2, bleed: 1, fullrun: 1, ratio: 3.38, cov: 0.9413 },
      tiers: [
        [
          {
            n: 1,
            weight: 4,
            bleed: ["top", "left"],
            camera: cam("bust"),
            bg: "軒の外まで広がる灰色の空と雨、濡れた看板の端",
            reserve: ["top-right"],
            chars: [
              figure(fumi, "right", "心配そうに見上げる", "ナツの右肩へ手を伸ばす"),
              figure(natsu, "left", "きょとんとしている", "祖母のほうへ少しかがむ"),
            ],
            balloons: [{ text: "雨、入ってない？", at: [0.76, 0.28], type: "normal", tail: "bottom-left" }],
          },
        ],
        [
          {
            n: 2,
            weight: 3,
            camera: cam("hands-close-up"),
            bg: "ナツの右肩の雨じみと、そこに置かれたフミの手",
            chars: [
              figure(fumi, "right", "心配そうに眉を寄せる", "しわのある手で孫の肩の雨じみに触れる"),
              figure(natsu, "left", "されるがままになっている", "パーカーの裾を握ったまま動かない"),
            ],
          },
          {
            n: 3,
            weight: 2,
            camera: cam("chest-close-up"),
            bg: "軒下の薄暗がり、手前に雨の筋、奥に店の棚",
            chars: [figure(natsu, "left", "照れくさそうに目をそらす", "濡れた肩をすくめる")],
          },
        ],
        [
          {
            n: 4,
            weight: 2,
            vcut: 6,
            camera: cam("hands-close-up"),
            bg: "重なった二人の手、その奥にぼけた店のガラス戸",
            reserve: ["top-right"],
            chars: [
              figure(fumi, "right", "少し驚く", "肩から下ろした手を孫に握られる"),
              figure(natsu, "left", "やわらかく笑う", "祖母の手を取って軽く握る"),
            ],
            balloons: [{ text: "平気、すぐ乾く", at: [0.76, 0.27], type: "normal", tail: "bottom-left" }],
          },
          {
            n: 5,
            weight: 3,
            camera: cam("bust"),
            bg: "軒下の二人、ガラス戸の中で傘を広げる修理屋の影",
            chars: [
              figure(fumi, "right", "何か言いかけてやめる", "孫を見上げたまま手を離す"),
              figure(natsu, "left", "笑ってみせる", "祖母を見下ろして肩をすくめる"),
            ],
          },
        ],
      ],
    },
    {
      note: "直った傘が戻ってくる。フミが低く差した傘の下で、今度はナツが同じ言葉で祖母に聞き、フミは孫の肩が濡れていると返す。持ち手がフミの手からナツの手へ移るところを手元だけで見せ、最後のコマではナツが傘を高く差して、祖母のほうへ傾けたまま、二人で雨の通りへ出ていく。",
      metrics: { panels: 6, tilted: 0, deform: 0, bleed: 0, fullrun: 0, ratio: 3.5859, cov: 0.94 },
      tiers: [
        [
          {
            n: 1,
            weight: 2,
            camera: cam("medium"),
            bg: "店先の作業台、直って骨のそろった黄色い傘、少し弱まった雨",
            chars: [
              figure(fumi, "right", "うれしそうに目を細める", "両手を胸の前で合わせる"),
              figure(natsu, "left", "興味深そうに見る", "祖母の後ろから傘をのぞき込む"),
              figure(repairer, "center", "満足そうにうなずく", "直った傘を畳んで差し出す"),
            ],
          },
          {
            n: 2,
            weight: 1,
            camera: cam("medium"),
            bg: "軒先の端、雨の通りを前に並んで立つ二人",
            chars: [
              figure(fumi, "right", "うれしそうに笑う", "受け取った傘を開いて差す"),
              figure(natsu, "left", "おかしそうに笑う", "背を丸めて傘の下に入る"),
            ],
          },
        ],
        [
          {
            n: 3,
            weight: 3,
            camera: cam("bust"),
            bg: "低く差した黄色い傘の縁、その向こうの灰色の空",
            reserve: ["top-right"],
            chars: [
              figure(natsu, "left", "少し心配そうな顔", "傘の下で身をかがめ、祖母の顔をのぞき込む"),
              figure(fumi, "right", "少しきょとんとする", "傘を低く差したまま孫を見上げる"),
            ],
            balloons: [{ text: "雨、入ってない？", at: [0.76, 0.29], type: "normal", tail: "bottom-left" }],
          },
          {
            n: 4,
            weight: 2,
            camera: cam("chest-close-up"),
            bg: "黄色い傘の内側、布越しに透ける明るい光",
            reserve: ["top-right"],
            chars: [figure(fumi, "center", "目を細めて笑う", "孫の濡れた右肩を見上げる")],
            balloons: [
              { text: "入ってないよ。\nあんたの肩が濡れてる", at: [0.73, 0.31], type: "normal", tail: "top-left" },
            ],
          },
          {
            n: 5,
            weight: 2,
            camera: cam("hands-close-up"),
            bg: "曲がった木の持ち手がフミの手からナツの手へ移るところ",
            chars: [
              figure(fumi, "right", "名残惜しそうに目を伏せる", "持ち手からそっと指をほどく"),
              figure(natsu, "left", "照れたように口を結ぶ", "祖母の手の上から持ち手を握る"),
            ],
          },
        ],
        [
          {
            n: 6,
            weight: 4,
            camera: cam("bust"),
            bg: "雨の通りへ出ていく二人と、祖母のほうへ少し傾いた黄色い傘",
            chars: [
              figure(fumi, "right", "穏やかに前を見る", "孫の腕に手を添えて歩き出す"),
              figure(natsu, "left", "黙って前を見る", "傘を高く差し、祖母のほうへ傾ける"),
            ],
          },
        ],
      ],
    },
  ],
};

const story: Story = {
  title: "持ち手",
  format: "4ページ読み切り。傘の修理を待つ祖母と孫。",
  aim: [
    "**別れの予感の話にはしない。**祖母が年老いて弱っていく話でも、孫が家を出ていく話でもない。雨の日の三十分を、傘修理店の軒先でただ二人で待つだけの話にする。",
    "時間の流れは、二人の背丈の差と手の動きで見せる。傘が直されているあいだに、傘を持つ人が祖母から孫へ入れ替わる。そのことに二人ともはっきりとは気づかないまま、話は静かに終わる。",
  ].join("\n\n"),
  body: [
    "六月の雨の午後。商店街のはずれに、古い小さな傘修理店がある。",
    "フミは孫のナツと二人で、くすんだ黄色の傘を持ってきた。骨が一本、昨日の風で折れたのだ。",
    "店の主人は老眼鏡を鼻にかけ、作業台の上で傘をゆっくり開く。**「骨が一本折れてますね」**",
    "ナツは軒下に半分だけ入り、雨に濡れた右肩を手で払う。折れた傘に二人で入ってきたせいだ。",
    "ナツが笑う。**「おばあちゃん、こんなに古い傘、まだ使うつもりなの？」**",
    "**「あんたが小さいころから、ずっとこれよ」**",
    "フミはそう言って、孫を見上げながら少し誇らしげに笑う。",
    "ナツは作業台の傘に目を落とす。曲がった木の持ち手には、細かい傷がいくつもある。**「持つとこ、傷だらけだね」**",
    "修理には三十分ほどかかると言われ、二人は軒下で雨を見ながら待つことにした。",
    "フミは店先の古いベンチに浅く腰かけ、膝の上でしわのある手を重ねる。",
    "ナツは濡れたスニーカーのつま先を、軒の内側へ引っこめる。水たまりに雨粒が落ちつづける。",
    "ガラス戸の向こうで、主人が新しい骨を細い糸で一本ずつ留めていく。",
    "**「柄はいい木だ。まだまだ持ちますよ」**と、主人は手を止めずに言う。",
    "フミが小さくうなずく。二人は並んで立ち、まっすぐ落ちる雨を黙って見ている。",
    "並ぶと、フミの頭はナツのあごの下にある。いつの間にか、そうなっていた。",
    "ふとフミが、ナツの右肩の雨じみに気づく。**「雨、入ってない？」**",
    "背伸びをするように、小さな手が孫の濡れた肩にそっと置かれる。",
    "ナツは照れくさそうに目をそらし、祖母の手を取って下ろす。**「平気、すぐ乾く」**",
    "フミは何か言いかけて、やめる。手を離し、また雨のほうを見る。",
    "やがて主人が、直った傘を開いてみせる。骨はどれもまっすぐ戻っている。",
    "フミは礼を言って両手で傘を受け取り、胸の前で広げる。",
    "雨はまだ止まない。背の高いナツは、祖母の差す傘の下で身をかがめる。",
    "今度はナツが尋ねる。**「雨、入ってない？」**",
    "フミは孫の顔を見上げて笑う。**「入ってないよ。あんたの肩が濡れてる」**",
    "どちらからともなく、持ち手がフミの指からナツの手へ移る。",
    "ナツは受け取った傘を高く差し、少しだけ祖母のほうへ傾ける。",
    "二人は軒下を出て、雨の通りへゆっくり歩き出す。ナツの右肩は濡れたままだ。",
  ],
  rules: [
    "場所は傘修理店の軒先だけ。出てくるのはフミ、ナツ、修理屋の三人に限る。",
    "セリフは決めた九つだけにして、書き文字や効果音は一つも入れない。",
    "傘は最初から最後まで同じ一本にする。くすんだ黄色の無地、持ち手は細かい傷がいくつもある曲がった木。",
    "フミとナツの背の差は、どのコマでも頭ひとつ分で変えない。",
    "ナツの右肩の雨じみは、最初のページから最後のコマまで消さない。",
    "最後に傘を差すのはナツ。フミの手から持ち手が移ったあとで終える。",
  ],
  chars: [
    {
      id: fumi,
      name: "フミ",
      age: 72,
      note: "ナツの祖母。小柄で白髪、背が少し丸い。くすんだ黄色の傘を、孫が小さかったころから何度も直しては大事に使い続けている。",
    },
    {
      id: natsu,
      name: "ナツ",
      age: 19,
      note: "フミの孫で大学一年生。祖母より頭ひとつ背が高く、右肩が雨で濡れている。",
    },
    {
      id: repairer,
      name: "修理屋",
      age: 55,
      note: "商店街で長く傘の修理を続ける職人。口数は少ないが、手は止まらない。",
    },
  ],
};

export const umbrella: SampleWork = { ...buildWork(spec), story };
