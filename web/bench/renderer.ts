// Times the page renderer in Chromium on the fixture page (production build):
// one two-page spread of the busiest built-in work with all letters and art,
// state change to committed DOM; the work per pointer move of a letter drag;
// and stepping through every spread of a 200-page work in the reader.
//
//   npx tsx bench/renderer.ts

import { cpus, loadavg } from "node:os";
import { startFixture } from "../e2e/fixture/harness";

const ms = (v: number) => `${v.toFixed(2)} ms`;

const harness = await startFixture();
// Shared machines make these times swing; the load says how busy this one was.
console.log(
  `load average ${loadavg()
    .map((l) => l.toFixed(1))
    .join(" ")} on ${cpus().length} CPUs`,
);
try {
  const page = await harness.newPage({ viewport: { width: 1320, height: 900 } });
  await page.goto(`${harness.baseUrl}index.html`);
  await page.waitForFunction(() => "fixture" in window);
  await page.evaluate(() => document.fonts.ready);
  type Bench = {
    spread(runs: number): { work: string; spread: number; letters: number; median: number; p90: number; runs: number };
    drag(moves: number): Promise<{
      moves: number;
      handlerMedian: number;
      median: number;
      p95: number;
      changedElsewhere: string[];
    }>;
    reader(): { steps: number; median: number; p90: number; last: number };
  };
  const call = <K extends keyof Bench>(name: K, ...args: Parameters<Bench[K]>) =>
    page.evaluate(
      ([n, a]) =>
        (window as unknown as { fixture: { bench: Record<string, (...x: unknown[]) => unknown> } }).fixture.bench[n]!(
          ...a,
        ),
      [name, args] as const,
    ) as Promise<Awaited<ReturnType<Bench[K]>>>;

  await call("spread", 10); // warm-up
  const spread = await call("spread", 60);
  console.log(
    `spread render (${spread.work}, spread ${spread.spread}, ${spread.letters} letters, all art): median ${ms(spread.median)}, p90 ${ms(spread.p90)} over ${spread.runs} (goal ≤ 8 ms)`,
  );
  await call("drag", 30); // warm-up
  const drag = await call("drag", 200);
  console.log(
    `letter drag per pointer move: handler median ${ms(drag.handlerMedian)}, handler + re-render median ${ms(drag.median)}, p95 ${ms(drag.p95)} over ${drag.moves} moves (goal ≤ 4 ms); elements changed outside the letter: ${drag.changedElsewhere.length === 0 ? "none" : drag.changedElsewhere.join(", ")}`,
  );
  const reader = await call("reader");
  console.log(
    `reader, 200-page work: ${reader.steps} steps, median ${ms(reader.median)}, p90 ${ms(reader.p90)} per step (ended on spread ${reader.last})`,
  );
} finally {
  await harness.close();
}
