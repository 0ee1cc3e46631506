// A small hand-made work for tests: one page of panels that exercise every
// line of a prompt, letters of both kinds and a page that points at no one.

import { noStoredMetrics, rect } from "../../check/testing/fixtures";
import type { Nemu } from "../../nemu";

export const workA = "0199f4c0-0000-7000-8000-0000000000aa";
export const goro = "0199f4c0-0000-7000-8000-cccc00000000";
export const haruki = "0199f4c0-0000-7000-8000-cccc00000001";

export const panelId = (page: number, n: number) =>
  `0199f4c0-0000-7000-8000-0000${String(page).padStart(2, "0")}0000${String(n).padStart(2, "0")}`;

export function tinyWork(id = workA): Nemu {
  return {
    id,
    meta: {
      title: "小品",
      pageSize: "B5",
      writingMode: "vertical",
      direction: "rtl",
      bleedMm: 3,
      style: "モノクロ、細いペン線。",
    },
    characters: [
      { id: goro, name: "ゴロウ", features: "48歳、日焼けした父親" },
      { id: haruki, name: "ハルキ", features: "10歳、野球帽の息子" },
    ],
    pages: [
      {
        page: 1,
        note: "状況",
        metrics: noStoredMetrics,
        panels: [
          {
            id: panelId(1, 1),
            label: "p1-1",
            camera: { shot: "long", angle: "eye-level" },
            weight: 2,
            poly: rect(0.1, 0.06, 0.9, 0.3),
            balloons: [{ text: "九回裏", at: [0.25, 0.62], type: "mono", tail: null, w: 0.22 }],
          },
          {
            id: panelId(1, 2),
            label: "p1-2",
            camera: { shot: "bust", angle: "eye-level" },
            weight: 3,
            poly: [
              [0.5, 0.2],
              [0.1, 0.2],
              [0.1, 0.6],
              [0.3, 0.65],
              [0.5, 0.6],
            ],
            bg: "夕方の河川敷",
            fx: ["focus-lines", "dust-cloud"],
            reserve: ["top-left", "bottom"],
            chars: [
              {
                ref: goro,
                pos: "center",
                expr: "ぼんやり前を見ている",
                pose: "ベンチの端に座って帽子を膝に置いている",
              },
              { ref: haruki, pos: "left", expr: "なし", pose: "立っている" },
            ],
            balloons: [
              { text: "楽勝だろ", at: [0.3, 0.26], type: "thought", tail: "bottom-right", w: 0.3 },
              { text: "ふう", at: [0.7, 0.7], type: "normal", tail: null },
            ],
            sfx: [{ text: "ザッ", at: [0.3, 0.74], size: 0.2, rot: -5 }],
          },
          {
            id: panelId(1, 4),
            label: "p1-4",
            camera: { shot: "medium", angle: "eye-level" },
            weight: 2,
            poly: rect(0.1, 0.3, 0.3, 0.5),
            bg: "",
          },
        ],
      },
      {
        page: 2,
        note: "打席",
        metrics: noStoredMetrics,
        panels: [
          {
            id: panelId(2, 1),
            label: "p2-1",
            camera: { shot: "medium", angle: "low-angle" },
            weight: 4,
            poly: rect(0.1, 0.06, 0.9, 0.9),
            chars: [{ ref: "0199f4c0-0000-7000-8000-cccc000000ff", pos: "right", expr: "", pose: "" }],
          },
        ],
      },
    ],
  };
}
