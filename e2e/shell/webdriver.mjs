// A small WebDriver client over Node's built-in fetch, for driving the real
// program through WebKitWebDriver, and the helpers to start both.

import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:net";
import {
  mkdtempSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const trees = [];
// Temporary trees go when the script ends, unless QUILLMAR_KEEP_TREES asks to keep them.
process.on("exit", () => {
  if (process.env.QUILLMAR_KEEP_TREES) return;
  for (const root of trees) rmSync(root, { recursive: true, force: true });
});

/** A temporary XDG tree: the program's data, state and home folders. */
export function tempTree(label) {
  const root = mkdtempSync(join(tmpdir(), `quillmar-e2e-${label}-`));
  trees.push(root);
  for (const folder of ["data", "state", "home"]) mkdirSync(join(root, folder));
  return {
    root,
    env: {
      HOME: join(root, "home"),
      XDG_DATA_HOME: join(root, "data"),
      XDG_STATE_HOME: join(root, "state"),
    },
    dataDir: join(root, "data", "app.quillmar.desktop"),
  };
}

/** A fresh tree whose GTK settings ask for the light or the dark variant. */
export function themedTree(label, scheme) {
  const tree = tempTree(label);
  const gtk = join(tree.env.HOME, ".config", "gtk-4.0");
  mkdirSync(gtk, { recursive: true });
  writeFileSync(
    join(gtk, "settings.ini"),
    `[Settings]\ngtk-application-prefer-dark-theme=${scheme === "dark" ? 1 : 0}\n`,
  );
  return tree;
}

/** Environment for a run of the program in `tree` on the given display. */
export function programEnv(tree, extra = {}) {
  const env = { ...process.env, ...tree.env, ...extra };
  delete env.XDG_CONFIG_HOME;
  return env;
}

// Only the test harness turns the web process sandbox off: inside these
// containers it cannot reach the driver's inspector socket.
export const harnessEnv = { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1" };

/** The program and artifacts folder a checks file is run with; ends the process when either is missing. */
export function checksArgs(file) {
  const [program, artifacts] = process.argv.slice(2);
  if (!program || !artifacts) {
    console.error(`usage: ${file} <program> <artifacts folder>`);
    process.exit(2);
  }
  mkdirSync(artifacts, { recursive: true });
  return { program, artifacts };
}

export class WebDriverError extends Error {}

/** One WebKitWebDriver process. */
export class Driver {
  /**
   * Starts a driver on a free port and waits until it answers. The port is
   * free when picked but may be taken before the driver binds it (by another
   * run on the machine, or an outgoing connection); the driver then ends, and
   * it is started again on another port. Only a driver that this process
   * started and that listens on the port is used, never another run's.
   */
  static async start(env, timeoutMs = 60000) {
    const deadline = Date.now() + timeoutMs;
    let last = "";
    for (let attempt = 1; attempt <= 5 && Date.now() < deadline; attempt++) {
      const port = await freePort();
      const child = spawn("WebKitWebDriver", [`--port=${port}`], {
        env,
        stdio: ["ignore", "ignore", "pipe"],
      });
      let log = "";
      let ended = null;
      child.stderr.on("data", (chunk) => (log += chunk));
      child.on("exit", (code, signal) => (ended = signal ?? code));
      const driver = new Driver(child, `http://127.0.0.1:${port}`, () => log);
      const ready = await waitFor(
        async () => {
          if (ended !== null) return "ended";
          if (!listensOn(child.pid, port)) return null;
          const status = await driver.request("GET", "/status").catch(() => null);
          return status && status.ready !== false ? "ready" : null;
        },
        Math.max(0, deadline - Date.now()),
        50,
      );
      if (ready === "ready") return driver;
      if (ready !== "ended") child.kill();
      last = `${ready === "ended" ? `it ended (${ended})` : "it did not answer"} on port ${port}: ${log.trim()}`;
      if (ready !== "ended") break;
    }
    throw new WebDriverError(`WebKitWebDriver did not start within ${timeoutMs} ms; ${last}`);
  }

  constructor(child, base, log) {
    this.child = child;
    this.base = base;
    this.log = log;
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
      const error = reply.value ?? {};
      throw new WebDriverError(`${method} ${path}: ${error.error}: ${error.message}`);
    }
    return reply.value;
  }

  /** Starts the program (with --automation) in a new session. */
  async newSession(binary) {
    const value = await this.request("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args: ["--automation"] },
          // A page script may take far longer than WebDriver's default 30 s
          // on a loaded machine; the checks bound their own waits.
          timeouts: { script: 180000 },
        },
      },
    });
    return new Session(this, value.sessionId);
  }

  /** The program processes the driver started (its direct children). */
  programPids() {
    return childPids(this.child.pid);
  }

  /**
   * Ends the driver and whatever program it started that still runs: one
   * left behind (its session's close refused or lost on a loaded machine)
   * would stay on the test display and hold the driver's error output open,
   * so that the checks' own process could never end.
   */
  stop() {
    const programs = this.programPids().map((pid) => [pid, processName(pid)]);
    const signal = (name) => {
      for (const [pid, was] of programs) {
        try {
          if (processName(pid) === was) process.kill(pid, name);
        } catch {
          // already gone
        }
      }
    };
    signal("SIGTERM");
    this.child.kill();
    this.child.stderr?.destroy();
    // A program asked to end ends within a second; one that does not is killed.
    if (programs.length) setTimeout(() => signal("SIGKILL"), 30000).unref();
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  request(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  url() {
    return this.request("GET", "/url");
  }
  title() {
    return this.request("GET", "/title");
  }
  windowRect() {
    return this.request("GET", "/window/rect");
  }
  execute(script, args = []) {
    return this.request("POST", "/execute/sync", { script, args });
  }
  /** Runs `body` (an async function's text taking `args`) and returns its result. */
  executeAsync(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (error) => done({ thrown: error instanceof Error ? String(error) : error }));`;
    return this.request("POST", "/execute/async", { script, args }).then((reply) => {
      if (reply && Object.prototype.hasOwnProperty.call(reply, "thrown")) {
        throw new WebDriverError(`page script failed: ${JSON.stringify(reply.thrown)}`);
      }
      return reply.value;
    });
  }
  /**
   * Writes WebKit's own capture of the view to `file`, once the fonts are in and
   * two frames have been drawn: a capture taken as soon as the page mounts is
   * still blank.
   */
  async screenshot(file) {
    await this.executeAsync(
      "await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));",
    );
    const png = Buffer.from(await this.request("GET", "/screenshot"), "base64");
    if (png.subarray(1, 4).toString("latin1") !== "PNG") {
      throw new WebDriverError("the screenshot is not a PNG");
    }
    writeFileSync(file, png);
  }
  /** Waits until `condition` (a script expression) is truthy and returns its value. */
  until(condition, timeoutMs = 60000) {
    return waitFor(() => this.execute(`return (${condition});`), timeoutMs);
  }
  /** Waits until the page shows the path of the opened store: start-up has finished. */
  untilStoreShown() {
    return this.until(
      `document.querySelector(".store-line code")?.textContent.endsWith("events.sqlite3")`,
    );
  }
  /** Calls the bridge and returns {ok} or {err}, as the page would see it. */
  invoke(command, args) {
    return this.executeAsync(
      `try { return { ok: await window.__quillmar.invoke(args[0], args[1]) }; }
       catch (err) { return { err }; }`,
      [command, args],
    );
  }
  async close() {
    try {
      await this.request("DELETE", "");
    } catch {
      // the window closing ends the program, which the driver may report as an error
    }
  }
}

/** Whether process `pid` holds a TCP socket listening on `port`. */
export function listensOn(pid, port) {
  const inodes = new Set();
  for (const table of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    let rows = [];
    try {
      rows = readFileSync(table, "utf8").split("\n").slice(1);
    } catch {
      continue;
    }
    for (const row of rows) {
      const f = row.trim().split(/\s+/);
      // local address, state (0A: listening), inode
      if (f.length > 9 && f[3] === "0A" && parseInt(f[1].split(":").pop(), 16) === port) inodes.add(f[9]);
    }
  }
  if (inodes.size === 0) return false;
  try {
    for (const fd of readdirSync(`/proc/${pid}/fd`)) {
      try {
        const target = readlinkSync(`/proc/${pid}/fd/${fd}`);
        if (inodes.has(target.slice("socket:[".length, -1))) return true;
      } catch {
        // closed meanwhile
      }
    }
  } catch {
    // the process is gone
  }
  return false;
}

/** Direct children of `pid`. */
export function childPids(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[1]) === pid) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

export function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

/**
 * Calls `check` until it gives a truthy value, and returns its last value. The
 * default bound is for a loaded machine, where a step the page takes at once
 * on a quiet one can take many seconds.
 */
export async function waitFor(check, timeoutMs = 60000, stepMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) return value;
    await sleep(stepMs);
  }
}

/** The X window named `title`, with its place and size, from the display's window tree. */
export function xWindow(title) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const line = tree.split("\n").find((l) => l.includes(`"${title}": ("${title}"`));
  if (!line) return null;
  const place = line.match(/\s(\d+)x(\d+)([+-]\d+)([+-]\d+)/);
  return {
    id: line.trim().split(" ")[0],
    line: line.trim(),
    width: Number(place?.[1]),
    height: Number(place?.[2]),
    x: Number(place?.[3]),
    y: Number(place?.[4]),
  };
}

export function sqlite(file, sql) {
  return execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
}

/**
 * The value the page's local storage holds on disk for `key`, in the profile
 * under `root` (null while it is not written there yet). WebKit writes it a
 * moment after the page sets it; a program ended before then loses it.
 */
export function storedLocally(root, key) {
  const found = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (entry.isDirectory()) walk(join(folder, entry.name));
      else if (entry.name === "localstorage.sqlite3") found.push(join(folder, entry.name));
    }
  };
  // WebKit writes the store while this reads it: a locked database or a
  // folder gone during the walk is "not yet", for the caller to ask again.
  try {
    walk(root);
    for (const file of found) {
      const hex = sqlite(file, `SELECT hex(value) FROM ItemTable WHERE key = '${key.replaceAll("'", "''")}'`);
      // Values are kept as UTF-16 text.
      if (hex) return Buffer.from(hex, "hex").toString("utf16le");
    }
  } catch {
    return null;
  }
  return null;
}

export { sleep };

/** Named checks run one after another, one printed line each; `finish` ends the process with their verdict. */
export function checkRunner(area) {
  let failures = 0;
  let passes = 0;
  return {
    async check(name, body) {
      try {
        await body();
        passes++;
        console.log(`ok   ${name}`);
      } catch (error) {
        failures++;
        console.log(`FAIL ${name}\n     ${String(error?.stack ?? error).split("\n").join("\n     ")}`);
      }
    },
    finish() {
      console.log(`${area}: ${passes} passed, ${failures} failed`);
      process.exit(failures === 0 ? 0 : 1);
    },
  };
}
