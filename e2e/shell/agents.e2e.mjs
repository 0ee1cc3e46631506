// End-to-end checks that the art agent's processes end with the program: an
// agent that starts a child of its own and waits for it, asked for through the
// bridge, then the window closed or the program ended by a signal. Each check
// prints one line; the script exits non-zero when any fails.
//
//   node --experimental-websocket e2e/shell/agents.e2e.mjs <program> <artifacts folder>

import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { PageInspector } from "./inspector.mjs";
import {
  checkRunner,
  checksArgs,
  childPids,
  freePort,
  processName,
  programEnv,
  sleep,
  tempTree,
  waitFor,
  xWindow,
} from "./webdriver.mjs";

const PAGE = "quillmar://app/index.html";

const { program } = checksArgs("agents.e2e.mjs");

const checks = checkRunner("agents");

/** The processes of a process group that still run (a zombie has ended). */
function runningInGroup(group) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const [state, , pgrp] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(pgrp) === group && state !== "Z") found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

function processGroup(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[2]);
}

/**
 * An ordinary run of the program with a stand-in agent first on PATH that
 * reads the prompt, starts `sleep` and waits for it; returns once an art run
 * has started the agent and its child.
 */
async function runWithWaitingAgent(label) {
  const tree = tempTree(label);
  const bin = join(tree.root, "bin");
  mkdirSync(bin);
  writeFileSync(
    join(bin, "codex"),
    '#!/bin/sh\n[ "$1" = --version ] && exit 0\ncat >/dev/null\nsleep 100000 &\nwait\n',
    { mode: 0o755 },
  );
  const port = await freePort();
  const child = spawn(program, [], {
    env: programEnv(tree, {
      PATH: `${bin}:${process.env.PATH}`,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
    }),
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const page = await PageInspector.connect(port, PAGE);
  await page.waitForPage(PAGE);
  await page.evaluate(
    `window.__quillmar.invoke("quil_art_generate", { prompt: "draw p1", mark: "m-${label}", refs: [] }); 0`,
  );
  const agent = await waitFor(() => childPids(child.pid).find((pid) => processName(pid) === "codex"));
  assert.ok(agent, `no agent started; the program wrote: ${stderr}`);
  const sleeper = await waitFor(() => childPids(agent).find((pid) => processName(pid) === "sleep"));
  assert.ok(sleeper, "the agent's child did not start");
  const group = processGroup(agent);
  // Only the agent's own group may be searched and ended; it is the program's otherwise.
  const ownGroup = group === agent;
  const left = () => (ownGroup ? runningInGroup(group) : [agent, sleeper].filter(isRunning));
  return {
    child,
    page,
    ownGroup,
    left,
    exited,
    stderr: () => stderr,
    kill: () => {
      child.kill("SIGKILL");
      for (const pid of left()) process.kill(pid, "SIGKILL");
    },
  };
}

/** Ends the program with `end`, then checks its exit and that no process of the agent's group is left after 2 s. */
async function endsWithItsAgents(label, end) {
  const run = await runWithWaitingAgent(label);
  try {
    run.page.close();
    end(run);
    await waitFor(() => run.left().length === 0, 15000);
    assert.deepEqual(run.left(), [], "processes of the agent's group are left");
    assert.ok(run.ownGroup, "the agent was not in a process group of its own");
    const ended = await Promise.race([run.exited, sleep(60000).then(() => null)]);
    assert.ok(ended, "the program did not end");
    assert.deepEqual(ended, { code: 0, signal: null }, run.stderr());
  } finally {
    run.kill();
  }
}

await checks.check("closing the window ends the agent and what it started; the program exits with 0", () =>
  endsWithItsAgents("close", (run) => {
    const window = xWindow("quillmar");
    assert.ok(window, "no window titled quillmar");
    execFileSync("/usr/bin/python3", [new URL("./x_close.py", import.meta.url).pathname, window.id]);
  }),
);

for (const signal of ["SIGTERM", "SIGINT"]) {
  await checks.check(`${signal} ends the agent and what it started; the program exits with 0`, () =>
    endsWithItsAgents(signal.toLowerCase(), (run) => run.child.kill(signal)),
  );
}

checks.finish();
