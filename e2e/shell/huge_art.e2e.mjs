// End-to-end checks of a runaway image in the real window under a display
// (Xvfb): a stand-in agent leaves a 200 MiB "PNG" (the PNG signature, then
// zeros) in its session log. The run answers with a failure in the chat, stores
// nothing, and the page's bridge calls made while it runs answer at once; a
// stored file of that size (as an older version could have left) is refused
// when read rather than sent to the page.
// Prints how long the run took and the slowest bridge call during it.
//
//   node --experimental-websocket e2e/shell/huge_art.e2e.mjs <program> <artifacts folder>

import {
  mkdirSync,
  readFileSync,
  readdirSync,
  truncateSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import {
  Driver,
  checkRunner,
  checksArgs,
  harnessEnv,
  programEnv,
  sqlite,
  tempTree,
  waitFor,
} from "./webdriver.mjs";

const { program, artifacts } = checksArgs("huge_art.e2e.mjs");
const { check, finish } = checkRunner("huge_art");

const IMAGE_BYTES = 200 * 1024 * 1024;
const LAST_MESSAGE = "Here is the panel you asked for.";

const tree = tempTree("huge-art");
const bin = join(tree.root, "bin");
mkdirSync(bin);
writeFileSync(
  join(bin, "codex"),
  `#!/bin/sh
[ "$1" = --version ] && { echo 'codex-cli 0.0.0'; exit 0; }
mark=$(sed -n 's/^.*: \\(quillmar-[A-Za-z0-9-]*\\)$/\\1/p' | tail -n 1)
dir="$HOME/.codex/sessions/2026/12/14"
mkdir -p "$dir"
{
  printf '%s\\n' '{"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"'"$mark"'"}]}}'
  printf '%s\\n' '{"type":"response_item","payload":{"type":"function_call","name":"image_gen","call_id":"call_1","arguments":"{}"}}'
  printf '%s' '{"type":"response_item","payload":{"type":"image_generation_call","status":"completed","result":"'
  { printf '\\211PNG\\r\\n\\032\\n'; head -c ${IMAGE_BYTES - 8} /dev/zero; } | base64 -w0
  printf '%s\\n' '"}}'
  printf '%s\\n' '{"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"${LAST_MESSAGE}"}]}}'
} > "$dir/rollout-$mark.jsonl"
exit 0
`,
  { mode: 0o755 },
);
const env = programEnv(tree, {
  ...harnessEnv,
  PATH: `${bin}:${process.env.PATH}`,
});
const artDir = join(tree.dataDir, "art");
const database = join(tree.dataDir, "events.sqlite3");

const screenshot = (session, name) => session.screenshot(join(artifacts, name));

const driver = await Driver.start(env);
try {
  const session = await driver.newSession(program);
  await session.untilStoreShown();

  await check(
    "a 200 MiB image fails the run, stores nothing, and the bridge answers at once meanwhile",
    async () => {
      const rough = 5; // the stage tabs in order: story, beats, tree, layout, check, rough, …
      await session.execute(
        `document.querySelectorAll(".tabs button")[${rough}].click(); return 1;`,
      );
      assert.ok(
        await session.until(
          `!document.querySelector(".art-card .pill.go")?.disabled`,
        ),
        "ask stays disabled",
      );
      const figures = await session.executeAsync(`
      // The same call while nothing runs, to compare with.
      const idle = [];
      for (let i = 0; i < 10; i++) {
        const start = performance.now();
        await window.__quillmar.invoke("quil_store_path");
        idle.push(performance.now() - start);
      }
      const ask = document.querySelector(".art-card .pill.go");
      const began = performance.now();
      ask.click();
      const calls = [];
      // The job is over when the ask button is enabled again.
      await new Promise((r) => requestAnimationFrame(r));
      while (document.querySelector(".art-card .pill.go").disabled && performance.now() - began < 120000) {
        const start = performance.now();
        await window.__quillmar.invoke("quil_store_path");
        calls.push(performance.now() - start);
        await new Promise((r) => setTimeout(r, 20));
      }
      return { run: performance.now() - began, calls: calls.length, slowest: Math.max(0, ...calls), idle: Math.max(...idle) };`);
      console.log(
        `     run answered after ${figures.run.toFixed(0)} ms; ${figures.calls} bridge calls during it, the slowest ${figures.slowest.toFixed(1)} ms (${figures.idle.toFixed(1)} ms at most while idle)`,
      );
      assert.ok(figures.calls > 0, "no call was made during the run");
      // Generous for a loaded machine (up to 3.1 s seen at a load of 75 on 8
      // processors), and still half the 20 s that a runaway image used to
      // hold the bridge on a quiet one.
      assert.ok(
        figures.slowest < 10000,
        `a bridge call waited ${figures.slowest} ms`,
      );
      assert.deepEqual(readdirSync(artDir), []);
      assert.ok(
        await waitFor(
          () =>
            sqlite(
              database,
              "SELECT json_extract(payload, '$.kind') FROM events WHERE type = 'art_refused'",
            ) === "died",
        ),
        "no died run recorded",
      );
      assert.equal(
        sqlite(
          database,
          "SELECT json_extract(payload, '$.said') FROM events WHERE type = 'art_refused'",
        ),
        LAST_MESSAGE,
      );
      await screenshot(session, "huge-art-window-died.png");
    },
  );

  await check(
    "stored art over the limit is answered as missing, not sent",
    async () => {
      const name = "ab".repeat(32);
      const file = join(artDir, `${name}.png`);
      writeFileSync(file, "");
      truncateSync(file, IMAGE_BYTES);
      const began = performance.now();
      const answer = await session.invoke("quil_art_read", { sha256: name });
      const ms = performance.now() - began;
      console.log(`     refused in ${ms.toFixed(1)} ms`);
      assert.deepEqual(answer, { ok: null });
    },
  );
  // The program's own peak memory over both checks (the page runs in a
  // process of its own).
  const pid = driver.programPids()[0];
  const peak = readFileSync(`/proc/${pid}/status`, "utf8").match(
    /VmHWM:\s+(\d+)/,
  );
  if (peak)
    console.log(
      `     the program's peak memory: ${Math.round(peak[1] / 1024)} MiB`,
    );
} finally {
  await driver.stop();
}
finish();
