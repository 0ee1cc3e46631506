// End-to-end checks that the art agent's processes end with the program, and
// that a run ends with its agent: a stand-in agent that starts a child of its
// own and waits for it, during an art run asked for through the bridge or
// during the availability check, then the program ended in each way it can
// end (its window closed, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGKILL); and a
// stand-in that exits leaving a child on its output. Each check prints one
// line, with when the program, the agent and its child were gone; the script
// exits non-zero when any fails.
//
//   node --experimental-websocket e2e/shell/agents.e2e.mjs <program> <artifacts folder>

import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { PageInspector } from "./inspector.mjs";
import { sessionImageLines, writePicture } from "./standInAgent.mjs";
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

function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").filter(Boolean);
  } catch {
    return [];
  }
}

// Bounds a loaded machine meets; the figures printed say how long it took.
const START_BOUND = 60000;
const GONE_BOUND = 10000;
const EXIT_BOUND = 60000;
const ANSWER_BOUND = 60000;

/**
 * The stand-in agents, first on PATH. "run": the probe answers at once, and a
 * run reads its prompt, starts `sleep` and waits for it. "probe": `codex
 * --version` starts `sleep` and waits for it.
 */
const WAITING_AGENTS = {
  run: '#!/bin/sh\n[ "$1" = --version ] && exit 0\ncat >/dev/null\nsleep 100000 &\nwait\n',
  probe: '#!/bin/sh\nif [ "$1" = --version ]; then sleep 100000 & wait; exit 0; fi\nexit 1\n',
};

/** Starts the program with a stand-in agent (its script, or a function of the tree's root giving it), the web inspector on. */
async function startProgram(label, agent) {
  const tree = tempTree(label);
  const bin = join(tree.root, "bin");
  mkdirSync(bin);
  writeFileSync(join(bin, "codex"), typeof agent === "function" ? agent(tree.root) : agent, { mode: 0o755 });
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
  const exited = new Promise((resolve) =>
    child.on("exit", (code, signal) => resolve({ code, signal, at: Date.now() })),
  );
  return { tree, bin, port, child, exited, stderr: () => stderr };
}

/**
 * An ordinary run of the program whose stand-in agent, during `phase` ("run"
 * or "probe"), has started its child and waits for it; returns once both run.
 */
async function runWithWaitingAgent(label, phase) {
  const run = await startProgram(label, WAITING_AGENTS[phase]);
  const page = await PageInspector.connect(run.port, PAGE, undefined, undefined, run.child.pid);
  await page.waitForPage(PAGE);
  if (phase === "run") {
    await page.evaluate(
      `window.__quillmar.invoke("quil_art_generate", { prompt: "draw p1", mark: "m-${label}", refs: [] }); 0`,
    );
  }
  // The page asks for the probe by itself once it has loaded.
  const wanted = phase === "run" ? "exec" : "--version";
  const agent = await waitFor(
    () =>
      childPids(run.child.pid).find(
        (pid) => processName(pid) === "codex" && commandLine(pid).includes(wanted),
      ),
    START_BOUND,
  );
  assert.ok(agent, `no agent started for the ${phase}; the program wrote: ${run.stderr()}`);
  const sleeper = await waitFor(() => childPids(agent).find((pid) => processName(pid) === "sleep"), START_BOUND);
  assert.ok(sleeper, "the agent's child did not start");
  const group = processGroup(agent);
  const guards = childPids(run.child.pid).filter((pid) => processName(pid) === "quillmar-guard");
  // Only the agent's own group may be searched and ended; it is the program's otherwise.
  const ownGroup = group === agent;
  const left = () => (ownGroup ? runningInGroup(group) : [agent, sleeper].filter(isRunning));
  return {
    ...run,
    page,
    agent,
    sleeper,
    guards,
    ownGroup,
    left,
    kill: () => {
      run.child.kill("SIGKILL");
      for (const pid of [...left(), ...guards.filter(isRunning)]) process.kill(pid, "SIGKILL");
    },
  };
}

/** When each of `pids` was seen gone, in ms after `since`, or null when still running at the bound. */
async function goneTimes(pids, since, boundMs) {
  const gone = new Map();
  await waitFor(
    () => {
      for (const pid of pids) if (!gone.has(pid) && !isRunning(pid)) gone.set(pid, Date.now() - since);
      return gone.size === pids.length;
    },
    boundMs,
    20,
  );
  return pids.map((pid) => gone.get(pid) ?? null);
}

const ENDINGS = [
  {
    name: "closing the window",
    label: "close",
    end: () => {
      const window = xWindow("quillmar");
      assert.ok(window, "no window titled quillmar");
      execFileSync("/usr/bin/python3", [new URL("./x_close.py", import.meta.url).pathname, window.id]);
    },
    expected: { code: 0, signal: null },
  },
  ...["SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT"].map((signal) => ({
    name: signal,
    label: signal.toLowerCase(),
    end: (run) => run.child.kill(signal),
    expected: { code: 0, signal: null },
  })),
  {
    name: "SIGKILL",
    label: "sigkill",
    end: (run) => run.child.kill("SIGKILL"),
    expected: { code: null, signal: "SIGKILL" },
  },
];

/** Ends the program with `ending` while its agent waits in `phase`; checks how it exits and that nothing of the agent is left. */
async function endsWithItsAgents(ending, phase) {
  const run = await runWithWaitingAgent(`${ending.label}-${phase}`, phase);
  try {
    run.page.close();
    const since = Date.now();
    ending.end(run);
    const [agentGone, childGone] = await goneTimes([run.agent, run.sleeper], since, GONE_BOUND);
    const ended = await Promise.race([run.exited, sleep(EXIT_BOUND).then(() => null)]);
    console.log(
      `     program exit ${ended ? `${JSON.stringify({ code: ended.code, signal: ended.signal })} after ${ended.at - since} ms` : "none"}; agent gone after ${agentGone} ms, its child after ${childGone} ms`,
    );
    assert.ok(run.ownGroup, "the agent was not in a process group of its own");
    assert.deepEqual(run.left(), [], "processes of the agent's group are left");
    assert.ok(ended, "the program did not end");
    assert.deepEqual({ code: ended.code, signal: ended.signal }, ending.expected, run.stderr());
    // The guard that holds the agents' groups goes with the program.
    assert.equal(run.guards.length, 1, "no guard of the agents' groups beside the program");
    const [guardGone] = await goneTimes(run.guards, since, GONE_BOUND);
    assert.ok(guardGone !== null, "the guard outlived the program");
  } finally {
    run.kill();
  }
}

for (const phase of ["run", "probe"]) {
  for (const ending of ENDINGS) {
    const during = phase === "run" ? "an art run" : "the availability check";
    const exit = ending.expected.signal ? "the program dies of it" : "the program exits with 0";
    await checks.check(`${ending.name} during ${during} ends the agent and what it started; ${exit}`, () =>
      endsWithItsAgents(ending, phase),
    );
  }
}

/**
 * A stand-in that reads the prompt, writes a session log with the run's mark
 * and a picture, starts `sleep` with `childOutput` as its output, and exits 0.
 */
function lingeringAgent(root, childOutput) {
  const picture = join(root, "picture.b64");
  writePicture(picture, 32, "#00ffff");
  return `#!/bin/sh
[ "$1" = --version ] && exit 0
${sessionImageLines(picture)}sleep 100000 ${childOutput} &
echo $! > '${join(root, "child")}'
exit 0
`;
}

for (const { name, childOutput } of [
  { name: "keeps the agent's output open", childOutput: "" },
  { name: "has its output elsewhere", childOutput: ">/dev/null 2>&1" },
]) {
  await checks.check(`an agent that exits 0 while its child ${name} is answered with the session log's image, and the child ends`, async () => {
    const run = await startProgram("lingering", (root) => lingeringAgent(root, childOutput));
    let page;
    let child;
    try {
      page = await PageInspector.connect(run.port, PAGE, undefined, undefined, run.child.pid);
      await page.waitForPage(PAGE);
      const began = Date.now();
      // Far beyond the few seconds the run takes; a run held by the child's
      // pipes gave no answer for its whole 20-minute limit.
      const answer = await page
        .evaluate(
          `window.__quillmar.invoke("quil_art_generate", { prompt: "draw p1\\n印: quillmar-p1-0000abcd", mark: "quillmar-p1-0000abcd", refs: [] }).then((ok) => ({ ok }), (err) => ({ err: String(err) }))`,
          ANSWER_BOUND,
        )
        .catch((error) => assert.fail(`the run gave no answer within ${ANSWER_BOUND} ms: ${error.message}`));
      const took = Date.now() - began;
      console.log(`     answered after ${took} ms: ${JSON.stringify(answer)}`);
      assert.equal(answer.ok?.ok, "true", JSON.stringify(answer));
      assert.match(answer.ok.sha256, /^[0-9a-f]{64}$/);
      child = Number(readFileSync(join(run.tree.root, "child"), "utf8"));
      const [childGone] = await goneTimes([child], Date.now(), GONE_BOUND);
      assert.ok(childGone !== null, "the agent's child outlived the run");
    } finally {
      page?.close();
      run.child.kill("SIGKILL");
      if (child && isRunning(child)) process.kill(child, "SIGKILL");
    }
  });
}

checks.finish();
