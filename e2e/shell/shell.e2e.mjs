// End-to-end checks of the real program under a display (Xvfb), driven
// through WebKitWebDriver. Each check prints one line; the script exits
// non-zero when any fails.
//
//   node --experimental-websocket e2e/shell/shell.e2e.mjs <program> <artifacts folder>

import { spawn, execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { PageInspector, withInspectedRun } from "./inspector.mjs";
import {
  Driver,
  checkRunner,
  checksArgs,
  freePort,
  harnessEnv,
  programEnv,
  sleep,
  sqlite,
  storedLocally,
  tempTree,
  waitFor,
  xWindow,
} from "./webdriver.mjs";

const PAGE = "quillmar://app/index.html";
// The program's version, read from where the build reads it.
const VERSION = JSON.parse(readFileSync(new URL("../../web/package.json", import.meta.url), "utf8")).version;

const { program, artifacts } = checksArgs("shell.e2e.mjs");

const { check, finish } = checkRunner("shell");

const event = (id) => ({
  id,
  workId: "work-e2e",
  context: "lettering",
  type: "letter_placed",
  schemaVersion: 1,
  at: "2026-12-14T10:00:00.000Z",
  actor: { kind: "user" },
  payload: { page: 1, label: "p1" },
});

/** Waits for a child to end: its exit code and standard error text. */
function runToEnd(child, timeoutMs = 30000) {
  let stderr = "";
  child.stderr?.on("data", (chunk) => (stderr += chunk));
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

/** Running copies of the program whose data folders lie under `root`, other than `except`. */
function programsIn(root, except) {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry) && Number(entry) !== except)
    .filter((pid) => {
      try {
        return (
          readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "quillmar" &&
          readFileSync(`/proc/${pid}/environ`, "utf8").includes(`XDG_DATA_HOME=${root}/`)
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

/** The stand-in agent's slow runs: `sleep 100000` in the work folder of this tree. */
function sleepingAgents() {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        return (
          readFileSync(`/proc/${pid}/cmdline`, "utf8") === "sleep\u0000100000\u0000" &&
          readlinkSync(`/proc/${pid}/cwd`).startsWith(tree.root)
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

const tree = tempTree("main");
// A stand-in for the art agent, first on PATH, so that no real agent runs.
const agentBin = join(tree.root, "bin");
mkdirSync(agentBin);
writeFileSync(
  join(agentBin, "codex"),
  '#!/bin/sh\n[ "$1" = --version ] && exit 1\nread line\n' +
    '[ "$line" = slow ] && exec sleep 100000\ncat >/dev/null\necho "no agent in the tests" >&2\nexit 1\n',
  { mode: 0o755 },
);
// A stand-in for the system's browser, the default for web and mail links in
// this tree (XDG_CONFIG_HOME is unset, so the desktop reads $HOME/.config), so
// that no real browser opens: it only writes down the address it was given.
const openedLinks = join(tree.root, "opened-links");
const browser = join(agentBin, "stand-in-browser");
writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLinks}'\n`, { mode: 0o755 });
mkdirSync(join(tree.env.XDG_DATA_HOME, "applications"));
writeFileSync(
  join(tree.env.XDG_DATA_HOME, "applications", "stand-in-browser.desktop"),
  "[Desktop Entry]\nType=Application\nName=Stand-in browser\n" +
    `Exec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n`,
);
const linkSchemes = ["http", "https", "mailto"].map((s) => `x-scheme-handler/${s}`);
mkdirSync(join(tree.env.HOME, ".config"));
writeFileSync(
  join(tree.env.HOME, ".config", "mimeapps.list"),
  "[Default Applications]\n" +
    linkSchemes.map((type) => `${type}=stand-in-browser.desktop\n`).join("") +
    // Installed browsers are never picked in its place.
    "[Removed Associations]\n" +
    linkSchemes.map((type) => `${type}=chromium.desktop;firefox-esr.desktop;\n`).join(""),
);
const linksOpened = () =>
  existsSync(openedLinks) ? readFileSync(openedLinks, "utf8").split("\n").filter(Boolean) : [];

const driver = await Driver.start(
  programEnv(tree, { ...harnessEnv, PATH: `${agentBin}:${process.env.PATH}` }),
);
try {
  let session = await driver.newSession(program);

  await check("the window opens with its title and size", async () => {
    const rect = await session.windowRect();
    assert.equal(rect.width, 1320);
    assert.equal(rect.height, 860);
    const window = await waitFor(() => xWindow("quillmar"));
    assert.ok(window, "no X window titled quillmar");
    assert.equal(window.width, 1320, window.line);
    assert.equal(window.height, 860, window.line);
    const icon = execFileSync("xprop", ["-id", window.id, "_NET_WM_ICON"], { encoding: "utf8" });
    assert.match(icon, /Icon \(\d+ x \d+\)/, "the window has no icon");
  });

  await check("the page loads from the embedded assets", async () => {
    assert.equal(await session.url(), "quillmar://app/index.html");
    const page = await waitFor(() =>
      session.execute(`
        const root = document.getElementById("root");
        if (!root || root.childElementCount === 0) return null;
        return {
          title: document.title,
          modules: [...document.querySelectorAll('script[type="module"]')].map((s) => s.src),
          resources: performance.getEntriesByType("resource").map((r) => r.name),
          bridge: typeof window.__quillmar?.invoke,
        };`),
    );
    assert.ok(page, "the page's module script never mounted the interface");
    assert.ok(page.modules.length > 0, "no module script");
    for (const url of [...page.modules, ...page.resources]) {
      assert.ok(url.startsWith("quillmar://app/"), `not from the embedded assets: ${url}`);
    }
    assert.equal(page.bridge, "function");
  });

  // Taken while the app's own page is on screen; later checks navigate away from it.
  await check("a screenshot of the window is kept", async () => {
    // WebKit's own capture of the view, once the fonts are in and two frames
    // have been drawn: a capture taken as soon as the page mounts is still blank.
    await session.executeAsync(
      "await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));",
    );
    const png = Buffer.from(await session.request("GET", "/screenshot"), "base64");
    assert.equal(png.subarray(1, 4).toString("latin1"), "PNG");
    const shot = join(artifacts, "shell-window.png");
    writeFileSync(shot, png);
  });

  await check("an appended event loads back through the bridge into events.sqlite3", async () => {
    const appended = await session.invoke("quil_events_append", { events: [event("e2e-1")] });
    assert.deepEqual(appended, { ok: null });
    const loaded = await session.invoke("quil_events_load", { workId: "work-e2e" });
    assert.deepEqual(loaded, { ok: [event("e2e-1")] });
    const path = await session.invoke("quil_store_path", {});
    assert.equal(path.ok, join(tree.dataDir, "events.sqlite3"));
    assert.equal(sqlite(path.ok, "SELECT id || ' ' || work_id FROM events"), "e2e-1 work-e2e");
  });

  await check("the art commands answer through the bridge", async () => {
    // The stand-in agent fails its probe and dies on every run.
    assert.deepEqual(await session.invoke("quil_art_available", {}), { ok: false });
    assert.deepEqual(await session.invoke("quil_art_read", { sha256: "0".repeat(64) }), { ok: null });
    const generated = await session.invoke("quil_art_generate", {
      prompt: "p",
      mark: "m",
      model: null,
      refs: [],
    });
    assert.deepEqual(generated, {
      ok: { ok: "false", kind: "died", said: "no agent in the tests\n", limit_percent: null },
    });
  });

  await check("a store rejection arrives as an object", async () => {
    const again = await session.invoke("quil_events_append", { events: [event("e2e-1")] });
    assert.deepEqual(again, { err: { ids: ["e2e-1"], kind: "duplicate" } });
    const broken = await session.invoke("quil_events_append", {
      events: [{ ...event("e2e-2"), schemaVersion: 0 }],
    });
    assert.deepEqual(broken, {
      err: { kind: "broken", problems: ["[0] schemaVersion が 1 以上でない: 0"] },
    });
  });

  await check("argument faults arrive as texts", async () => {
    const missing = await session.invoke("quil_events_load", {});
    assert.equal(typeof missing.err, "string");
    assert.match(missing.err, /workId/);
    const unknown = await session.invoke("quil_nothing", {});
    assert.match(unknown.err, /quil_nothing/);
    const bytes = await session.executeAsync(
      `try { return { ok: await window.__quillmar.invoke("quil_events_load", new Uint8Array([1, 2])) }; }
       catch (err) { return { err }; }`,
    );
    assert.equal(typeof bytes.err, "string");
    assert.match(bytes.err, /`workId`.*raw bytes/);
  });

  await check("a page that opens a new window gets no second view of the app", async () => {
    const opened = await session.execute(`
      const a = window.open("quillmar://app/index.html?stage=check", "_blank");
      const b = window.open("about:blank");
      return [a === null, b === null];`);
    assert.deepEqual(opened, [true, true]);
    const handles = await session.request("GET", "/window/handles");
    assert.equal(handles.length, 1);
    assert.equal(await session.url(), PAGE);
  });

  await check("a clicked link leaves the window on the app's page and opens in the browser", async () => {
    const click = (href) =>
      session.execute(
        `const a = document.createElement("a");
         a.href = arguments[0];
         document.body.append(a);
         a.click();
         a.remove();`,
        [href],
      );
    await click("http://example.invalid/quillmar-e2e?a=1");
    await click("mailto:someone@example.invalid");
    // Neither the browser nor the mail program may have it; it goes nowhere.
    await click("file:///etc/hostname");
    // Each opens on its own, in either order.
    const opened = await waitFor(() => (linksOpened().length >= 2 ? linksOpened().sort() : null));
    assert.deepEqual(opened, ["http://example.invalid/quillmar-e2e?a=1", "mailto:someone@example.invalid"]);
    // A bridge call answered after the clicks comes after the program's
    // decision on each of them, so a load it let through has begun by now;
    // the app is still there.
    assert.deepEqual(await session.invoke("plugin:app|version", {}), { ok: VERSION });
    assert.equal(await session.url(), PAGE);
    assert.deepEqual(await session.invoke("plugin:app|version", {}), { ok: VERSION });
    const handles = await session.request("GET", "/window/handles");
    assert.equal(handles.length, 1);
    assert.deepEqual(linksOpened().sort(), opened);
  });

  await check("facility commands follow the permission set", async () => {
    assert.deepEqual(await session.invoke("plugin:app|version", {}), { ok: VERSION });
    const exit = await session.invoke("plugin:process|exit", {});
    assert.equal(typeof exit.err, "string");
    assert.match(exit.err, /not allowed/);
    const update = await session.invoke("plugin:updater|check", {});
    assert.equal(typeof update.err, "string");
  });

  await check("a page the program did not serve can call nothing", async () => {
    // Only a test driver can take the window elsewhere; the page itself cannot.
    await session.request("POST", "/url", { url: "data:text/html,<title>elsewhere</title>" });
    const reach = await session.execute(
      `return { webkit: typeof window.webkit, bridge: typeof window.__quillmar };`,
    );
    assert.deepEqual(reach, { webkit: "undefined", bridge: "undefined" });
    await session.request("POST", "/url", { url: PAGE });
    assert.deepEqual(await session.invoke("plugin:app|version", {}), { ok: VERSION });
  });

  await check("the window cannot be made smaller than 900 × 600", async () => {
    const shrunk = await session.request("POST", "/window/rect", { width: 500, height: 400 });
    assert.deepEqual([shrunk.width, shrunk.height], [900, 600]);
    const restored = await session.request("POST", "/window/rect", { width: 1320, height: 860 });
    assert.deepEqual([restored.width, restored.height], [1320, 860]);
  });

  await check("the program ends when its window closes, even during an art run, and the agent with it", async () => {
    // A run whose agent would sleep for a day; the page does not wait for it.
    await session.execute(
      `window.__quillmar.invoke("quil_art_generate", { prompt: "slow\\n", mark: "s", refs: [] });`,
    );
    const agent = await waitFor(() => sleepingAgents()[0]);
    assert.ok(agent, "the slow agent never started");
    await session.close();
    const ended = await waitFor(() => driver.programPids().length === 0);
    assert.ok(ended, "the program did not end when its window closed");
    // The agent ends with the program (agents.e2e.mjs checks what it started too).
    const stopped = await waitFor(() => !sleepingAgents().includes(agent), 15000);
    if (!stopped) process.kill(agent, "SIGKILL");
    assert.ok(stopped, "the agent outlived the program");
  });
} finally {
  driver.stop();
}

// Automation sessions keep the page's storage in memory, so the profile
// folder is checked through two ordinary runs, reached by the inspector.
await check("the language setting survives a restart", async () => {
  const profile = tempTree("profile");
  const run = (expression) =>
    withInspectedRun({ binary: program, env: programEnv(profile), url: PAGE }, async ({ page }) => {
      const value = await page.evaluate(expression);
      page.close();
      // The program is ended next: only what its storage has written survives.
      assert.ok(await waitFor(() => storedLocally(profile.root, "quil.lang") === value), "never written to disk");
      return value;
    });
  assert.equal(await run(`localStorage.setItem("quil.lang", "en"); localStorage.getItem("quil.lang")`), "en");
  assert.equal(await run(`localStorage.getItem("quil.lang")`), "en");
  assert.ok(existsSync(join(profile.root, "state", "app.quillmar.desktop")), "no profile folder");
});

await check("a newer database ends the program with code 101 and the store's message", async () => {
  const newer = tempTree("newer");
  mkdirSync(newer.dataDir, { recursive: true });
  sqlite(join(newer.dataDir, "events.sqlite3"), "PRAGMA user_version = 2;");
  const { code, stderr } = await runToEnd(
    spawn(program, [], { env: programEnv(newer, harnessEnv), stdio: ["ignore", "ignore", "pipe"] }),
  );
  assert.equal(code, 101, stderr);
  // The place that stopped, then the setup failure with the store's own text.
  assert.match(
    stderr,
    /^quillmar stopped at src\/\S+:\d+:\nquillmar: the application could not be set up: この版より新しいデータベース（user_version=2 > 1）。新しい版のアプリで開いたファイルを古い版で開こうとしている\n/m,
  );
  assert.equal(sqlite(join(newer.dataDir, "events.sqlite3"), "PRAGMA user_version;"), "2");
});

await check("without a display the program ends with code 101 and its start-up text", async () => {
  const bare = tempTree("bare");
  const env = programEnv(bare, harnessEnv);
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  // Otherwise the Wayland client falls back to "wayland-0" of a desktop session.
  env.GDK_BACKEND = "x11";
  const { code, stderr } = await runToEnd(spawn(program, [], { env, stdio: ["ignore", "ignore", "pipe"] }));
  assert.equal(code, 101, stderr);
  assert.equal(stderr, "quillmar を起動できませんでした: cannot open the display\n");
});

await check("a restart request starts a new copy and ends this one", async () => {
  const tree = tempTree("restart");
  const port = await freePort();
  const child = spawn(program, [], {
    env: programEnv(tree, { WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` }),
    stdio: "ignore",
  });
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  let successor = null;
  try {
    const page = await PageInspector.connect(port, PAGE, undefined, undefined, child.pid);
    await page.waitForPage(PAGE);
    // The program may end before this evaluation is answered; its end and the
    // new copy are what is checked.
    await page
      .evaluate(`setTimeout(() => window.__quillmar.invoke("plugin:process|restart", {}), 100); 0`)
      .catch(() => null);
    page.close();
    const code = await Promise.race([exited, sleep(60000).then(() => "running")]);
    assert.equal(code, 0, "the program did not end with 0 within 60 s of the restart request");
    // The new copy runs on its own, in the same folders.
    successor = await waitFor(() => programsIn(tree.root, child.pid)[0]);
    assert.ok(successor, "no new copy of the program started");
  } finally {
    child.kill("SIGTERM");
    if (successor) process.kill(successor, "SIGTERM");
  }
});

finish();
