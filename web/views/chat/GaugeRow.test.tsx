import { render, screen } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import type { Gauge } from "../../core/check";
import { LocaleProvider } from "../kit";
import { GaugeRow } from "./GaugeRow";

const panels: Gauge = {
  key: "panels",
  label: { ja: "コマ数", en: "Panels" },
  lo: 5,
  hi: 8,
  min: 1,
  max: 11,
  source: { ja: "出典", en: "source" },
};

describe("GaugeRow", () => {
  it("draws lo 5, hi 8 on 1..11 from 40 % to 70 %, and 9 at 80 % in gold", () => {
    const { container } = render(
      <LocaleProvider locale="ja">
        <GaugeRow gauge={panels} value={9} />
      </LocaleProvider>,
    );
    const band = container.querySelector<HTMLElement>(".track .ok")!;
    expect([band.style.left, band.style.width]).toEqual(["40%", "30%"]);
    expect(band.classList.contains("open")).toBe(false);
    expect(container.querySelector<HTMLElement>(".track .pin")!.style.left).toBe("80%");
    const value = screen.getByText("9");
    expect(value.tagName).toBe("B");
    expect(value.style.color).toBe("var(--gold)");
    expect([...container.querySelectorAll(".ends span")].map((e) => e.textContent)).toEqual([
      "1",
      "落ち着く範囲 5–8",
      "11",
    ]);
    expect(screen.getByText("コマ数").title).toBe("出典");
  });

  it("leaves a value in range uncoloured and marks a one-sided band open", () => {
    const { container } = render(
      <LocaleProvider locale="en">
        <GaugeRow gauge={{ ...panels, lo: null }} value={6} />
      </LocaleProvider>,
    );
    expect(screen.getByText("6").style.color).toBe("");
    expect(container.querySelector(".track .ok")!.classList.contains("open")).toBe(true);
    expect(screen.getByText("max 8")).toBeTruthy();
  });
});
