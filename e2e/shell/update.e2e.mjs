// End-to-end checks of updating in the real window, under a display (Xvfb)
// through WebKitWebDriver. They run the test variants built beside the
// program (quillmar_test_old, 0.1.2, and quillmar_test_new, 0.1.3), which
// ask a loopback update server started here and trust a signing key made
// here for this run only.
//
//   node --experimental-websocket e2e/shell/update.e2e.mjs <program> <artifacts folder>

import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { arch } from "node:os";
import { dirname, join } from "node:path";
import assert from "node:assert/strict";

import {
  Driver,
  checkRunner,
  checksArgs,
  harnessEnv,
  programEnv,
  tempTree,
  waitFor,
} from "./webdriver.mjs";

const { program, artifacts } = checksArgs("update.e2e.mjs");
const oldProgram = join(dirname(program), "quillmar_test_old");
const newProgram = join(dirname(program), "quillmar_test_new");
if (!existsSync(oldProgram) || !existsSync(newProgram)) {
  console.error(`update.e2e: no test variants beside ${program} (build with QUILLMAR_TEST_PROGRAMS=ON)`);
  process.exit(2);
}
const machine = { x64: "x86_64", arm64: "aarch64" }[arch()] ?? arch();

const { check, finish } = checkRunner("update");

// The release: the new program in an archive, signed with this run's key
// under the trusted comment the release script writes.
const keys = tempTree("update-keys");
const at = (name) => join(keys.root, name);
execFileSync("minisign", ["-G", "-W", "-p", at("key.pub"), "-s", at("key.sec")]);
mkdirSync(at("stage"));
copyFileSync(newProgram, at("stage/quillmar"));
execFileSync("tar", ["-czf", at("release.tar.gz"), "-C", at("stage"), "quillmar"]);
const comment = `quillmar 0.1.3 linux ${machine}`;
execFileSync("minisign", ["-S", "-s", at("key.sec"), "-m", at("release.tar.gz"), "-t", comment]);
writeFileSync(at("other"), "some other release");
execFileSync("minisign", ["-S", "-s", at("key.sec"), "-m", at("other"), "-t", comment]);
const archive = readFileSync(at("release.tar.gz"));
// The running version's own release, correctly signed as what it is, which
// a hostile server offers as 0.1.3.
mkdirSync(at("old-stage"));
copyFileSync(oldProgram, at("old-stage/quillmar"));
execFileSync("tar", ["-czf", at("old.tar.gz"), "-C", at("old-stage"), "quillmar"]);
execFileSync("minisign", ["-S", "-s", at("key.sec"), "-m", at("old.tar.gz"), "-t", `quillmar 0.1.2 linux ${machine}`]);
const archives = { good: archive, old: readFileSync(at("old.tar.gz")) };
const signatures = {
  good: readFileSync(at("release.tar.gz.minisig")).toString("base64"),
  bad: readFileSync(at("other.minisig")).toString("base64"),
  old: readFileSync(at("old.tar.gz.minisig")).toString("base64"),
};
const pubkey = readFileSync(at("key.pub")).toString("base64");

// The update server: the archive goes out in pieces with pauses, so the
// banner has time to show the download's percentage; trickling, it goes out
// one byte every half second, as a stalling server would send it. Unpaced, it
// goes out whole, for a retry that must arrive within a short deadline.
let signature = signatures.good;
let served = archives.good;
let trickle = false;
let paced = true;
let asked = [];
const server = createServer((request, response) => {
  asked.push(request.url);
  if (request.url.startsWith("/api/")) {
    response.writeHead(200, { "content-type": "application/json" });
    const { port } = server.address();
    response.end(
      JSON.stringify({
        version: "0.1.3",
        notes: "e2e",
        pub_date: "2026-12-14T12:00:00Z",
        url: `http://127.0.0.1:${port}/release.tar.gz`,
        signature,
      }),
    );
    return;
  }
  const body = served;
  response.writeHead(200, { "content-length": body.length });
  const size = trickle ? 1 : paced ? Math.ceil(body.length / 40) : body.length;
  let sent = 0;
  let timer;
  response.on("close", () => clearTimeout(timer));
  const next = () => {
    if (sent >= body.length) return response.end();
    response.write(body.subarray(sent, sent + size));
    sent += size;
    timer = setTimeout(next, trickle ? 500 : 100);
  };
  next();
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const endpoint = `http://127.0.0.1:${server.address().port}/api/app/update/{{target}}/{{arch}}/{{current_version}}`;

/** A writable folder holding the old program, and the log of its starts. */
function installedCopy(label, extraEnv = {}) {
  const tree = tempTree(label);
  const program = join(tree.root, "app", "quillmar");
  mkdirSync(join(tree.root, "app"));
  copyFileSync(oldProgram, program);
  const log = join(tree.root, "started.log");
  const env = programEnv(tree, {
    ...harnessEnv,
    QUILLMAR_TEST_UPDATE_ENDPOINT: endpoint,
    QUILLMAR_TEST_UPDATE_PUBKEY: pubkey,
    QUILLMAR_TEST_STARTED_LOG: log,
    ...extraEnv,
  });
  const starts = () =>
    existsSync(log)
      ? readFileSync(log, "utf8")
          .split("\n")
          .filter(Boolean)
          .map((line) => line.split(" "))
      : [];
  const folder = () => readdirSync(join(tree.root, "app"));
  return { program, env, starts, folder };
}

async function screenshot(session, name) {
  const png = Buffer.from(await session.request("GET", "/screenshot"), "base64");
  writeFileSync(join(artifacts, name), png);
}

const bannerState = `
  const banner = document.querySelector(".qz-update-banner");
  if (!banner) return null;
  const button = banner.querySelector("button");
  return {
    text: banner.querySelector(".qz-update-banner-text")?.textContent ?? "",
    error: banner.querySelector(".qz-update-error")?.textContent ?? null,
    label: button?.textContent ?? "",
    disabled: button?.disabled ?? null,
  };`;

async function offeredBanner(session) {
  const offered = await waitFor(async () => {
    const state = await session.execute(bannerState);
    return state && !state.disabled ? state : null;
  });
  assert.ok(offered, "the banner never offered the update");
  return offered;
}

/** Presses the banner's install button and waits for the failure it shows, with the button offered again. */
async function failedInstall(session) {
  await session.execute(`document.querySelector(".qz-update-banner button").click();`);
  const failed = await waitFor(async () => {
    const state = await session.execute(bannerState);
    return state?.error ? state : null;
  }, 60000);
  assert.ok(failed, "no failure shown in the banner");
  assert.equal(failed.disabled, false, "the install button is not offered again");
  return failed;
}

/** The old program still in place and running, and nothing written beside it. */
function assertUntouched(copy) {
  assert.deepEqual(copy.starts().map(([version]) => version), ["0.1.2"]);
  assert.deepEqual(copy.folder(), ["quillmar"], "something was written beside the program");
  assert.ok(readFileSync(copy.program).equals(readFileSync(oldProgram)), "the old program was changed");
}

const processes = [];
try {
  await check("a newer release is offered, downloaded with its percentage, and restarts as 0.1.3", async () => {
    const copy = installedCopy("update-good");
    signature = signatures.good;
    asked = [];
    const driver = await Driver.start(copy.env);
    try {
      const session = await driver.newSession(copy.program);
      const offered = await offeredBanner(session);
      assert.match(offered.text, /0\.1\.3/);
      assert.ok(asked.includes(`/api/app/update/linux/${machine}/0.1.2`), asked.join(", "));
      await screenshot(session, "update-offered.png");

      await session.execute(`document.querySelector(".qz-update-banner button").click();`);
      const labels = new Set();
      let shot = false;
      await waitFor(async () => {
        const state = await session.execute(bannerState).catch(() => null);
        if (state?.label) labels.add(state.label);
        if (!shot && state && /\d+%/.test(state.label)) {
          shot = true;
          await screenshot(session, "update-downloading.png").catch(() => undefined);
        }
        return copy.starts().some(([version]) => version === "0.1.3");
      }, 60000, 30);
      const percentages = [...labels].filter((label) => /（\d+%）|\(\d+%\)/.test(label));
      assert.ok(percentages.length >= 2, `no download percentage shown: ${[...labels].join(" | ")}`);

      const starts = copy.starts();
      assert.equal(starts[0][0], "0.1.2");
      const restarted = starts.find(([version]) => version === "0.1.3");
      processes.push(Number(restarted[1]));
      assert.ok(readFileSync(copy.program).equals(readFileSync(newProgram)), "the new program is not in place");
      assert.ok(existsSync(`/proc/${restarted[1]}`), "the new version is not running");
    } finally {
      driver.stop();
    }
  });

  await check("a release with a bad signature shows the failure and the old program keeps running", async () => {
    const copy = installedCopy("update-bad");
    signature = signatures.bad;
    const driver = await Driver.start(copy.env);
    try {
      const session = await driver.newSession(copy.program);
      await offeredBanner(session);
      const failed = await failedInstall(session);
      assert.match(failed.error, /^(更新に失敗しました|Update failed)/);
      assert.match(failed.error, /署名/);
      await screenshot(session, "update-bad-signature.png");
      // The failure is answered once the install's work has ended, and a call
      // answered after it shows the program still running as it was.
      const version = await session.invoke("plugin:app|version", {});
      assert.deepEqual(version, { ok: "0.1.2" });
      assertUntouched(copy);
      await session.close();
    } finally {
      driver.stop();
    }
  });

  await check("a correctly signed older release offered as 0.1.3 is refused and nothing is written", async () => {
    const copy = installedCopy("update-downgrade");
    signature = signatures.old;
    served = archives.old;
    const driver = await Driver.start(copy.env);
    try {
      const session = await driver.newSession(copy.program);
      await offeredBanner(session);
      const failed = await failedInstall(session);
      assert.match(failed.error, /署名された版 0\.1\.2 は更新サーバーが示した版 0\.1\.3 と違います/);
      await screenshot(session, "update-downgrade-refused.png");
      // As above: the install's work has ended once its failure is answered.
      assert.deepEqual(await session.invoke("plugin:app|version", {}), { ok: "0.1.2" });
      assertUntouched(copy);
      await session.close();
    } finally {
      driver.stop();
      served = archives.good;
    }
  });

  await check("a download trickling past its deadline fails in the banner, and trying again installs", async () => {
    const copy = installedCopy("update-trickle", {
      QUILLMAR_TEST_UPDATE_DEADLINE_MS: "8000",
    });
    signature = signatures.good;
    trickle = true;
    const driver = await Driver.start(copy.env);
    try {
      const session = await driver.newSession(copy.program);
      await offeredBanner(session);
      const began = Date.now();
      const failed = await failedInstall(session);
      const took = Date.now() - began;
      console.log(`update.e2e: the trickling download failed after ${took} ms`);
      assert.match(failed.error, /更新のダウンロードが 8000 ms 以内に終わりませんでした/);
      await screenshot(session, "update-deadline-failed.png");
      assertUntouched(copy);

      trickle = false;
      paced = false;
      await session.execute(`document.querySelector(".qz-update-banner button").click();`);
      const again = await waitFor(() => copy.starts().some(([version]) => version === "0.1.3"), 60000);
      assert.ok(again, "trying again did not install and restart as 0.1.3");
      const restarted = copy.starts().find(([version]) => version === "0.1.3");
      processes.push(Number(restarted[1]));
      assert.ok(readFileSync(copy.program).equals(readFileSync(newProgram)), "the new program is not in place");
    } finally {
      trickle = false;
      paced = true;
      driver.stop();
    }
  });
} finally {
  // Only the restarted programs this run started.
  for (const pid of processes) {
    try {
      process.kill(pid);
    } catch {
      // already gone
    }
  }
  server.close();
}

finish();
