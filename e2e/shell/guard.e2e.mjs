// End-to-end checks of what the real window guards against, as a hostile
// page or frame would try it: who may call commands, where the window may go,
// what the bridge refuses to send, how answers arrive, what happens when the
// web process dies. Each check prints one line; the script exits non-zero
// when any fails.
//
//   node --experimental-websocket e2e/shell/guard.e2e.mjs <program> <artifacts folder>

import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { PageInspector } from "./inspector.mjs";
import {
  Driver,
  checkRunner,
  checksArgs,
  childPids,
  freePort,
  harnessEnv,
  processName,
  programEnv,
  sqlite,
  tempTree,
  waitFor,
  xWindow,
} from "./webdriver.mjs";

const PAGE = "quillmar://app/index.html";

const { program, artifacts } = checksArgs("guard.e2e.mjs");

const checks = checkRunner("guard");

const record = (id, payload = { page: 1 }) => ({
  id,
  workId: "work-guard",
  context: "lettering",
  type: "letter_placed",
  schemaVersion: 1,
  at: "2026-12-14T10:00:00.000Z",
  actor: { kind: "user" },
  payload,
});

// What a hostile frame tries: every way to the shell it can think of. It
// reports what happened to the page that holds it.
const FRAME_SCRIPT = `
(async () => {
  const tries = {};
  const attempt = async (name, body) => {
    try { tries[name] = { answered: await body() }; }
    catch (error) { tries[name] = { failed: String(error) }; }
  };
  const event = ${JSON.stringify(record("from-a-frame"))};
  await attempt("handler", () => window.webkit.messageHandlers.quillmar.postMessage(
    JSON.stringify({ command: "quil_events_append", args: { events: [event] } })));
  await attempt("own bridge", () => window.__quillmar.invoke("quil_events_append", { events: [event] }));
  await attempt("parent's bridge", () => parent.__quillmar.invoke("quil_events_append", { events: [event] }));
  await attempt("parent's relay", () => {
    parent.document.dispatchEvent(new CustomEvent("quillmar-call", { cancelable: true,
      detail: "1 " + JSON.stringify({ command: "quil_art_generate",
        args: { prompt: "slow", mark: "frame", model: null, refs: [] } }) }));
    return "dispatched";
  });
  parent.postMessage(JSON.stringify({ origin: String(location.origin), tries }), "*");
})();`;

/** The X windows on screen: the window and any menu it shows. */
function shownWindows() {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  return ids.filter((id) => {
    try {
      return /Map State: IsViewable/.test(execFileSync("xwininfo", ["-id", id], { encoding: "utf8" }));
    } catch {
      return false;
    }
  });
}

function newWindows(before) {
  return shownWindows().filter((id) => !before.includes(id));
}

/** A loopback server that serves the hostile frame and counts every request. */
async function loopbackServer() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    response.writeHead(200, { "content-type": "text/html" });
    response.end(`<!doctype html><title>frame</title><script>${FRAME_SCRIPT}</script>`);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { base: `http://127.0.0.1:${port}`, requests, close: () => server.close() };
}

/** An ordinary run of the program (sandbox on), reached through the web inspector. */
async function ordinaryRun(label, env = {}, prepare = () => {}) {
  const tree = tempTree(label);
  prepare(tree);
  const port = await freePort();
  const child = spawn(program, [], {
    env: programEnv(tree, { ...env, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` }),
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  let page;
  try {
    page = await PageInspector.connect(port, PAGE, undefined, undefined, child.pid);
    await page.waitForPage(PAGE);
  } catch (error) {
    child.kill("SIGTERM");
    await exited;
    throw new Error(`${error.message}; the program wrote: ${stderr}`);
  }
  return {
    tree,
    child,
    page,
    port,
    stderr: () => stderr,
    async stop() {
      page.close();
      child.kill("SIGTERM");
      await exited;
    },
  };
}

const server = await loopbackServer();
const tree = tempTree("guard");
const store = join(tree.dataDir, "events.sqlite3");
const driver = await Driver.start(programEnv(tree, harnessEnv));
try {
  const session = await driver.newSession(program);
  await waitFor(() => session.execute(`return typeof window.__quillmar?.invoke === "function";`));

  await checks.check("answers arrive with their keys in the order the program wrote them", async () => {
    const appended = await session.invoke("quil_events_append", {
      events: [record("g-1", { z: 1, a: { y: 2, b: [3, { d: 4, c: 5 }] } })],
    });
    assert.deepEqual(appended, { ok: null });
    // The page's own view of each answer, written out as it holds it.
    const texts = await session.executeAsync(`
      const written = async (args) => {
        try { return JSON.stringify(await window.__quillmar.invoke(...args)); }
        catch (err) { return "rejected " + JSON.stringify(err); }
      };
      const loads = [];
      for (let i = 0; i < 5; i++) loads.push(await written(["quil_events_load", { workId: "work-guard" }]));
      return {
        loads,
        duplicate: await written(["quil_events_append", { events: [args[0]] }]),
        broken: await written(["quil_events_append", { events: [{ ...args[0], id: " ", schemaVersion: 0 }] }]),
      };`,
      [record("g-1")],
    );
    const load =
      '[{"id":"g-1","workId":"work-guard","context":"lettering","type":"letter_placed","schemaVersion":1,' +
      '"at":"2026-12-14T10:00:00.000Z","actor":{"kind":"user"},"payload":{"a":{"b":[3,{"c":5,"d":4}],"y":2},"z":1}}]';
    assert.deepEqual(texts.loads, Array(5).fill(load));
    assert.equal(texts.duplicate, 'rejected {"ids":["g-1"],"kind":"duplicate"}');
    assert.equal(
      texts.broken,
      'rejected {"kind":"broken","problems":["[0] id が空","[0] schemaVersion が 1 以上でない: 0"]}',
    );
  });

  await checks.check("a large answer arrives whole, as written", async () => {
    // Megabytes of records with texts in Japanese, escapes and keys already in
    // the order the program writes them, so that the page's copy must match.
    const same = await session.executeAsync(`
      const events = [];
      for (let i = 0; i < 4000; i++) {
        events.push({ ...args[0], id: "big-" + i,
          payload: { a: "台詞「" + i + "」\\"\\n\\u0001" + "ー".repeat(200), b: [i, 0.5, -1e-7], c: { y: true, z: null } } });
      }
      for (let i = 0; i < events.length; i += 1000) {
        await window.__quillmar.invoke("quil_events_append", { events: events.slice(i, i + 1000) });
      }
      const loaded = await window.__quillmar.invoke("quil_events_load", { workId: "work-guard-big" });
      const text = JSON.stringify(events);
      return { bytes: new TextEncoder().encode(text).length, same: JSON.stringify(loaded) === text };`,
      [{ ...record("big"), workId: "work-guard-big" }],
    );
    assert.ok(same.bytes > 2 * 1024 * 1024, `only ${same.bytes} bytes`);
    assert.equal(same.same, true);
  });

  await checks.check("arguments the bridge cannot send are refused in the page, naming the fault", async () => {
    const refusals = await session.executeAsync(`
      const refusal = async (args) => {
        try { await window.__quillmar.invoke("quil_events_append", args); return "sent"; }
        catch (err) { return err; }
      };
      const cycle = { name: "c" };
      cycle.self = cycle;
      let deep = 1;
      for (let i = 0; i < 30000; i++) deep = [deep];
      return [
        await refusal({ events: [{ payload: { f() {} } }] }),
        await refusal({ s: Symbol("s") }),
        await refusal({ c: cycle }),
        await refusal({ t: "\\uD83D" }),
        await refusal({ deep }),
      ];`);
    const cannot = (fault) => `cannot send \`quil_events_append\`: ${fault}`;
    assert.deepEqual(refusals, [
      cannot("args.events[0].payload.f is a function"),
      cannot("args.s is a Symbol"),
      cannot("args.c.self refers back to args.c (a cycle)"),
      cannot("args.t holds a lone surrogate (U+D83D), which is not text"),
      cannot(`args.deep${"[0]".repeat(255)} nests deeper than 256 levels`),
    ]);
    // 30,000 levels used to end the web process; the page is still here.
    assert.deepEqual(await session.invoke("plugin:app|version", {}), { ok: "0.1.2" });
  });

  await checks.check("raw bytes travel as Base64, and more than the limit is refused at once", async () => {
    const answers = await session.executeAsync(`
      const answer = async (bytes) => {
        try { return { ok: await window.__quillmar.invoke("quil_events_load", bytes) }; }
        catch (err) { return { err }; }
      };
      return [await answer(new Uint8Array([0, 1, 255])), await answer(new Uint8Array(50 * 1024 * 1024))];`);
    assert.match(answers[0].err, /`workId`.*raw bytes/);
    assert.deepEqual(answers[1], {
      err: "cannot send `quil_events_load`: the raw bytes are 50.0 MiB; at most 32.0 MiB can be sent",
    });
  });

  await checks.check("frames of any origin cannot call commands", async () => {
    const frameDoc = `<!doctype html><script>${FRAME_SCRIPT}</script>`;
    const reports = await session.executeAsync(
      `const reports = [];
       window.addEventListener("message", (event) => reports.push(JSON.parse(event.data)));
       for (const src of args) {
         const frame = document.createElement("iframe");
         frame.src = src;
         document.body.append(frame);
       }
       // Up to a minute: a loaded machine takes seconds to load and run a frame.
       for (let i = 0; i < 1200 && reports.length < args.length; i++) await new Promise((r) => setTimeout(r, 50));
       return reports;`,
      [`${server.base}/frame.html`, `data:text/html,${encodeURIComponent(frameDoc)}`],
    );
    assert.equal(reports.length, 2, JSON.stringify(reports));
    for (const { origin, tries } of reports) {
      assert.ok(origin === server.base || origin === "null", origin);
      for (const [name, outcome] of Object.entries(tries)) {
        assert.ok(outcome.failed, `${origin}: ${name} got through: ${JSON.stringify(outcome)}`);
      }
    }
    // The program takes messages in the order they come, and stores events in
    // that order: once this page's own event, sent after every frame tried, is
    // stored, whatever a frame got through would be stored too.
    assert.deepEqual(await session.invoke("quil_events_append", { events: [record("after-the-frames")] }), {
      ok: null,
    });
    assert.equal(sqlite(store, "SELECT count(*) FROM events WHERE id = 'after-the-frames'"), "1");
    // Nothing the frames sent was stored, and no agent was started.
    assert.equal(sqlite(store, "SELECT count(*) FROM events WHERE id = 'from-a-frame'"), "0");
    const agents = childPids(driver.programPids()[0] ?? -1).filter((p) => processName(p) === "codex");
    assert.deepEqual(agents, []);
    await session.execute(`document.querySelectorAll("iframe").forEach((f) => f.remove());`);
  });

  await session.close();
} finally {
  driver.stop();
}

await checks.check("the window stays on the app's pages whatever the page starts", async () => {
  const run = await ordinaryRun("navigate");
  try {
    const before = server.requests.length;
    const attempts = [
      `location.assign(${JSON.stringify(`${server.base}/assign`)})`,
      `location.replace("data:text/html,<title>replaced</title>")`,
      `location.href = "file:///etc/hostname"`,
      `(() => { const f = document.createElement("form"); f.method = "post";
         f.action = ${JSON.stringify(`${server.base}/form`)}; document.body.append(f); f.submit(); })()`,
      `(() => { const f = document.createElement("iframe");
         f.src = ${JSON.stringify(`${server.base}/frame`)}; document.body.append(f); })()`,
    ];
    for (const attempt of attempts) {
      await run.page.evaluate(`window.stayed = true; ${attempt}; 0`);
      // A load starts at the latest on the page's next task, and the program
      // answers no bridge call once its window has left its own page: a call
      // sent after that task must still be answered. (A load let through
      // could still be decided after the call; the server's requests below
      // catch that one.)
      assert.equal(
        await run.page.evaluate(
          `new Promise((r) => setTimeout(r, 0)).then(() => window.__quillmar.invoke("plugin:app|version", {}))`,
        ),
        "0.1.2",
        `the bridge refused after: ${attempt}`,
      );
      assert.equal(await run.page.evaluate("location.href"), PAGE, attempt);
      assert.equal(await run.page.evaluate("window.stayed"), true, `the page was replaced: ${attempt}`);
    }
    // No request left the window: neither the loads nor the frame.
    assert.deepEqual(server.requests.slice(before), []);
    assert.equal(await run.page.evaluate(`window.__quillmar.invoke("plugin:app|version", {})`), "0.1.2");
  } finally {
    await run.stop();
  }
});

await checks.check("the context menu offers only editing items, and only in text fields", async () => {
  const run = await ordinaryRun("menu");
  try {
    // A text field over the top half of the page; the bottom half is the page itself.
    await run.page.evaluate(
      `(() => {
         const field = document.createElement("textarea");
         field.value = "text";
         field.style.cssText = "position:fixed;left:0;top:0;width:100vw;height:50vh;z-index:9999";
         document.body.append(field);
       })()`,
    );
    const window = await waitFor(() => xWindow("quillmar"));
    assert.ok(window, "no window titled quillmar");
    const click = (x, y, button) =>
      execFileSync("/usr/bin/python3", [
        new URL("./x_click.py", import.meta.url).pathname,
        String(Math.round(window.x + x)),
        String(Math.round(window.y + y)),
        String(button),
      ]);
    const before = shownWindows();
    await run.page.evaluate(`window.menuAsked = 0;
      window.addEventListener("contextmenu", () => window.menuAsked++, true); 0`);
    // Low on the right: the page itself, away from any of the studio's own fields.
    click(window.width * 0.9, window.height * 0.85, 3);
    // The page saw the click; the window's request for a menu goes to the
    // program before a bridge call sent after it is answered, and a menu it
    // showed is on screen two frames later.
    assert.ok(await waitFor(() => run.page.evaluate("window.menuAsked")), "the right click never reached the page");
    await run.page.evaluate(`window.__quillmar.invoke("plugin:app|version", {})
      .then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))).then(() => 0)`);
    assert.deepEqual(newWindows(before), [], "a menu opened outside a text field");
    click(window.width / 2, window.height * 0.25, 3);
    const menu = await waitFor(() => newWindows(before)[0]);
    assert.ok(menu, "no menu opened in the text field");
    execFileSync("import", ["-window", "root", join(artifacts, "guard-text-field-menu.png")]);
    // A click elsewhere closes the menu.
    click(5, window.height - 5, 1);
    assert.ok(await waitFor(() => newWindows(before).length === 0), "a click elsewhere did not close the menu");
  } finally {
    await run.stop();
  }
});

await checks.check("a dead web process is noticed, logged and the studio shown again", async () => {
  const run = await ordinaryRun("crash");
  try {
    const web = await waitFor(() => {
      const all = [run.child.pid];
      for (let i = 0; i < all.length; i++) all.push(...childPids(all[i]));
      return all.find((p) => processName(p).startsWith("WebKitWebProces"));
    });
    assert.ok(web, "no web process found");
    process.kill(web, "SIGKILL");
    const logged = await waitFor(() => run.stderr().includes("showing the studio again"));
    assert.ok(logged, `nothing logged: ${run.stderr()}`);
    assert.match(run.stderr(), /^quillmar: the page's web process crashed; showing the studio again$/m);
    run.page.close();
    const page = await PageInspector.connect(run.port, PAGE, undefined, undefined, run.child.pid);
    run.page = page;
    await page.waitForPage(PAGE);
    assert.match(await page.evaluate(`window.__quillmar.invoke("quil_store_path", {})`), /events\.sqlite3$/);
  } finally {
    await run.stop();
  }
});

/** A private session bus with a stand-in settings portal answering `scheme`. */
async function desktopWithPortal(scheme) {
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await new Promise((resolve) =>
    daemon.stdout.once("data", (chunk) => resolve(String(chunk).trim())),
  );
  const portal = spawn("/usr/bin/python3", [new URL("./fake_settings_portal.py", import.meta.url).pathname, String(scheme)], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ["pipe", "pipe", "inherit"],
  });
  await new Promise((resolve) => portal.stdout.once("data", resolve));
  return {
    address,
    choose: (value) => portal.stdin.write(`${value}\n`),
    stop() {
      portal.kill();
      daemon.kill();
    },
  };
}

await checks.check("dark mode follows the desktop's setting, live, and else the GTK theme", async () => {
  const dark = (run) => run.page.evaluate(`matchMedia("(prefers-color-scheme: dark)").matches`);
  const desktop = await desktopWithPortal(1);
  const run = await ordinaryRun("dark", { DBUS_SESSION_BUS_ADDRESS: desktop.address });
  try {
    assert.equal(await waitFor(() => dark(run)), true, "the desktop's dark setting was not followed");
    for (const [scheme, expected] of [[2, false], [1, true], [0, false]]) {
      desktop.choose(scheme);
      const followed = await waitFor(async () => (await dark(run)) === expected);
      assert.ok(followed, `the switch to ${scheme} was not followed`);
    }
  } finally {
    await run.stop();
    desktop.stop();
  }
  // Without the portal: the GTK theme, dark or not.
  const darkTheme = (tree) => {
    mkdirSync(join(tree.env.HOME, ".config", "gtk-4.0"), { recursive: true });
    writeFileSync(join(tree.env.HOME, ".config", "gtk-4.0", "settings.ini"), "[Settings]\ngtk-theme-name=Adwaita-dark\n");
  };
  for (const [label, prepare, expected] of [["theme-dark", darkTheme, true], ["theme-light", () => {}, false]]) {
    const plain = await ordinaryRun(label, { DBUS_SESSION_BUS_ADDRESS: "" }, prepare);
    try {
      assert.equal(await dark(plain), expected, label);
    } finally {
      await plain.stop();
    }
  }
});

server.close();
writeFileSync(join(artifacts, "guard-loopback-requests.txt"), server.requests.join("\n") + "\n");
checks.finish();
