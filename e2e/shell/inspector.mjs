// Evaluates script in the program's page through WebKit's remote inspector
// (enabled by WEBKIT_INSPECTOR_HTTP_SERVER in the test's environment only).
// Used where WebDriver cannot help: automation sessions keep their storage
// in memory, so only an ordinary run shows what the profile folder keeps.
//
// Needs Node's WebSocket client (node --experimental-websocket on Node 20).

import { spawn } from "node:child_process";

import { freePort, listensOn, sleep } from "./webdriver.mjs";

// How long one protocol command may take to be answered: a page on a loaded
// machine (twice as many busy loops as processors) has been seen to take
// seconds; a page that never answers still fails.
const ANSWER_MS = 30000;

// How long a program may take to end once asked with SIGTERM; it ends in well
// under a second on a quiet machine.
const END_MS = 30000;

/** Thrown when the inspector never lists the page; `seen` is what it listed last. */
class PageNotListed extends Error {}

/** The inspector socket of the first page showing `url`, once it is listed. */
async function pageSocket(port, url, timeoutMs, gone = () => false, owner = undefined) {
  const deadline = Date.now() + timeoutMs;
  let seen = "nothing (the inspector was not answering)";
  while (Date.now() < deadline && !gone()) {
    // Another run's program may hold the port that was free when it was picked.
    if (owner !== undefined && !listensOn(owner, port)) {
      seen = `nothing: the program (${owner}) does not listen on port ${port}`;
      await sleep(100);
      continue;
    }
    try {
      const html = await (await fetch(`http://127.0.0.1:${port}/`)).text();
      const rows = html.split("<tr>").slice(1);
      seen = rows.length ? rows.map((r) => r.match(/targeturl">([^<]*)/)?.[1] ?? "?").join(", ") : "no targets";
      const row = rows.find((r) => r.includes(url)) ?? (rows.length === 1 ? rows[0] : undefined);
      const path = row?.match(/host \+ '(\/socket\/[^']+)'/)?.[1];
      if (path) return `ws://127.0.0.1:${port}${path}`;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new PageNotListed(`no inspectable page at ${url}; the inspector listed ${seen}`);
}

export class PageInspector {
  /** `owner`, when given, is the process whose inspector must be listening on `port`. */
  static async connect(port, url, timeoutMs = 90000, gone = undefined, owner = undefined) {
    const socket = new WebSocket(await pageSocket(port, url, timeoutMs, gone, owner));
    const inspector = new PageInspector(socket);
    await new Promise((resolve, reject) => {
      socket.addEventListener("open", resolve, { once: true });
      socket.addEventListener("error", () => reject(new Error("inspector socket failed")), {
        once: true,
      });
    });
    const deadline = Date.now() + timeoutMs;
    while (!inspector.target && Date.now() < deadline) await sleep(50);
    if (!inspector.target) throw new Error("the inspector named no page target");
    return inspector;
  }

  constructor(socket) {
    this.socket = socket;
    this.target = null;
    this.nextId = 1;
    this.pending = new Map();
    socket.addEventListener("message", (event) => this.receive(JSON.parse(event.data)));
  }

  receive(message) {
    if (message.method === "Target.targetCreated") {
      if (!message.params.targetInfo.isProvisional) this.target = message.params.targetInfo.targetId;
    } else if (message.method === "Target.didCommitProvisionalTarget") {
      // The page moved to a new web process when it navigated.
      this.target = message.params.newTargetId;
    } else if (message.method === "Target.dispatchMessageFromTarget") {
      const inner = JSON.parse(message.params.message);
      const waiting = this.pending.get(inner.id);
      if (waiting) {
        this.pending.delete(inner.id);
        waiting(inner);
      }
    }
  }

  /** Sends one protocol command to the page target and returns its reply. */
  send(method, params, timeoutMs = ANSWER_MS) {
    const id = this.nextId++;
    const answer = new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`no answer to ${method}`));
      }, timeoutMs);
      this.pending.set(id, (reply) => {
        clearTimeout(timer);
        resolve(reply);
      });
    });
    this.socket.send(
      JSON.stringify({
        id: this.nextId++,
        method: "Target.sendMessageToTarget",
        params: {
          targetId: this.target,
          message: JSON.stringify({ id, method, params }),
        },
      }),
    );
    return answer;
  }

  /** The value of `expression`, awaited when it is a promise. */
  async evaluate(expression, timeoutMs = ANSWER_MS) {
    let reply = await this.send("Runtime.evaluate", { expression, returnByValue: false }, timeoutMs);
    const value = reply.result?.result;
    if (!reply.error && !reply.result?.wasThrown && value?.className === "Promise") {
      reply = await this.send(
        "Runtime.awaitPromise",
        { promiseObjectId: value.objectId, returnByValue: true },
        timeoutMs,
      );
    } else if (!reply.error && !reply.result?.wasThrown && value?.objectId) {
      reply = await this.send("Runtime.callFunctionOn", {
        objectId: value.objectId,
        functionDeclaration: "function () { return this; }",
        returnByValue: true,
      }, timeoutMs);
    }
    if (reply.error || reply.result?.wasThrown) {
      throw new Error(`evaluation failed: ${JSON.stringify(reply.error ?? reply.result)}`);
    }
    return reply.result.result.value;
  }

  /** Waits until the page shows `url` and its document has loaded. */
  async waitForPage(url, timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    let state = "";
    while (Date.now() < deadline) {
      state = await this.evaluate(`location.href + " " + document.readyState`).catch((e) => String(e));
      if (state === `${url} complete`) return;
      await sleep(100);
    }
    throw new Error(`the page never showed ${url} within ${timeoutMs} ms; it showed ${state}`);
  }

  close() {
    this.socket.close();
  }
}

/**
 * Starts `binary` with the web inspector on (for this run only), waits until
 * it shows `url`, and hands { page, child, spawnedAt, stderr, status } to
 * `use` (the last two read the program's last words and exit status, null
 * while it runs, at the moment they are called); the program is ended
 * afterwards with SIGTERM, and killed when it does not end in time (which
 * fails the run). `env` is the program's whole environment; `cwd`, when
 * given, the folder it starts in.
 *
 * A program that starts but whose page the inspector never lists is started
 * once more, with what was seen printed: the listing is the inspector's, not
 * the program's, and a fresh machine has been seen to miss it once. A program
 * that ends by itself fails at once with its exit status and its last words.
 */
export async function withInspectedRun(options, use) {
  try {
    return await inspectedRun(options, use);
  } catch (error) {
    if (!(error instanceof PageNotListed)) throw error;
    console.log(`     (starting once more: ${error.message.split("\n").join(" / ")})`);
    return inspectedRun(options, use);
  }
}

async function inspectedRun({ binary, args = [], env, url, cwd }, use) {
  const port = await freePort();
  const spawnedAt = Date.now();
  const child = spawn(binary, args, {
    cwd,
    env: { ...env, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr = (stderr + chunk).slice(-4000)));
  let status = null;
  const exited = new Promise((resolve) =>
    child.on("exit", (code, signal) => {
      status = signal ?? code;
      resolve();
    }),
  );
  let failed = false;
  try {
    let page;
    try {
      page = await PageInspector.connect(port, url, undefined, () => status !== null, child.pid);
    } catch (error) {
      if (status !== null) throw new Error(`the program ended (${status}) before its page was listed:\n${stderr}`);
      if (error instanceof PageNotListed) error.message += `\nthe program's stderr: ${stderr.slice(-1500)}`;
      throw error;
    }
    try {
      await page.waitForPage(url);
      return await use({ page, child, spawnedAt, stderr: () => stderr, status: () => status });
    } finally {
      page.close();
    }
  } catch (error) {
    failed = true;
    throw error;
  } finally {
    if (status === null) child.kill("SIGTERM");
    // A program that does not end when asked would hold the checks forever:
    // it is killed, and that it did not end is a failure of its own.
    let timer;
    const ended = await Promise.race([
      exited.then(() => true),
      new Promise((resolve) => (timer = setTimeout(resolve, END_MS, false))),
    ]);
    clearTimeout(timer);
    if (!ended) {
      child.kill("SIGKILL");
      await exited;
      const message = `the program did not end within ${END_MS / 1000} s of SIGTERM`;
      if (!failed) throw new Error(`${message}:\n${stderr.slice(-1500)}`);
      console.log(`     (${message})`);
    }
  }
}
