// Times the chat pane in Chromium on the built page with a chat of 500
// messages: what one keystroke in the composer costs (from the key to the
// page laid out again, before paint), whether the message list or the pages
// are touched while typing, and how long sending a line takes until the new
// message is in the list and scrolled into view.
//
//   npm run build && npx tsx bench/chat.ts

import type { Page } from "playwright-core";
import { startHarness } from "../e2e/browser";

const MESSAGES = 500;
const KEYSTROKES = 200;
const SENDS = 30;

function summary(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, max ${at(1).toFixed(2)} ms (n=${values.length})`;
}

/** Says lines through the composer until the chat holds `count` messages. */
async function fillChat(page: Page, count: number): Promise<number> {
  return page.evaluate(async (target) => {
    const area = document.querySelector<HTMLTextAreaElement>(".composer textarea")!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    const shown = () => document.querySelectorAll(".messages > .msg").length;
    for (let i = 0; shown() < target; i++) {
      setValue.call(area, `line ${i}: **no** route here`);
      area.dispatchEvent(new Event("input", { bubbles: true }));
      // The runtime renders the typed text on a later task; Enter sends what was rendered.
      await new Promise((r) => setTimeout(r, 0));
      area.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    }
    return shown();
  }, count);
}

/**
 * Arms a probe: the key's start is taken in the window's capture phase, its
 * end after every handler of `endOn` ran (the window's bubble phase) with the
 * layout forced, so the time covers the editing, React's render and layout.
 */
async function armProbe(page: Page, endOn: "input" | "keydown") {
  await page.evaluate((end) => {
    const w = window as unknown as { __times: number[]; __frames: number[]; __mutations: number };
    w.__times = [];
    w.__mutations = 0;
    w.__frames = [];
    let start = 0;
    window.addEventListener("keydown", () => (start = performance.now()), { capture: true });
    window.addEventListener(end, () => {
      void document.body.offsetHeight;
      w.__times.push(performance.now() - start);
      const from = start;
      requestAnimationFrame(() => setTimeout(() => w.__frames.push(performance.now() - from), 0));
    });
    // The message list and the pages stay untouched while typing.
    const watch = new MutationObserver((records) => (w.__mutations += records.length));
    for (const part of document.querySelectorAll(".messages, .pane.stages")) {
      watch.observe(part, { subtree: true, childList: true, characterData: true, attributes: true });
    }
  }, endOn);
}

/** A page whose evaluated functions may carry the names tsx gives them. */
async function benchPage(harness: Awaited<ReturnType<typeof startHarness>>): Promise<Page> {
  const page = await harness.newPage();
  await page.addInitScript("window.__name = (f) => f");
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.goto(harness.baseUrl);
  await page.waitForSelector(".composer textarea");
  return page;
}

async function main() {
  const harness = await startHarness();
  try {
    const page = await benchPage(harness);
    const messages = await fillChat(page, MESSAGES);
    console.log(`chat of ${messages} messages`);

    await page.click(".composer textarea");
    await armProbe(page, "input");
    for (let i = 0; i < KEYSTROKES; i++) await page.keyboard.press(i % 10 === 9 ? "Space" : "KeyA");
    const typing = await page.evaluate(() => {
      const w = window as unknown as { __times: number[]; __mutations: number };
      return { times: w.__times, mutations: w.__mutations };
    });
    console.log(`keystroke in the composer: ${summary(typing.times)}`);
    console.log(`changes to the message list and the pages while typing: ${typing.mutations}`);

    await page.close();
    const page2 = await benchPage(harness);
    await fillChat(page2, MESSAGES);
    await page2.click(".composer textarea");
    await armProbe(page2, "keydown");
    const sendTimes: number[] = [];
    const paintTimes: number[] = [];
    for (let i = 0; i < SENDS; i++) {
      await page2.keyboard.type("hello");
      await page2.keyboard.press("Enter");
      const seen = await page2.evaluate(() => {
        const list = document.querySelector<HTMLElement>(".messages")!;
        const last = list.lastElementChild as HTMLElement;
        return list.scrollTop + list.clientHeight >= list.scrollHeight - 1 && last.offsetTop >= list.scrollTop;
      });
      if (!seen) throw new Error("the new message was not scrolled into view");
    }
    await page2.waitForTimeout(200);
    const sends = await page2.evaluate(() => {
      const w = window as unknown as { __times: number[]; __frames: number[] };
      return { times: w.__times, frames: w.__frames };
    });
    // Only the Enter presses add a message; the typed letters are the keystrokes measured above.
    for (let i = 5; i < sends.times.length; i += 6) {
      sendTimes.push(sends.times[i]!);
      paintTimes.push(sends.frames[i]!);
    }
    console.log(`append one message and scroll to it (Enter handled, laid out): ${summary(sendTimes)}`);
    console.log(`... until the next frame: ${summary(paintTimes)}`);
  } finally {
    await harness.close();
  }
}

await main();
