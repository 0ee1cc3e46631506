// @ts-check
// Builds the page (type check, then the bundle in dist/) and records what it
// was built from, so that starting the studio with nothing changed need not
// build it again.
//
//   node tools/pageBuild.mjs               builds, always (what `npm run build` does)
//   node tools/pageBuild.mjs --if-changed  builds only when an input or dist/ differs
//                                          from what the last build recorded
//
// The record compares contents, not times or git, so a fresh checkout or an
// unpacked archive decides the same way. Every file under web/ counts as an
// input except what builds and tests write: a test or a note edited needlessly
// rebuilds the page, but no input can be missed and leave a stale page.
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath, pathToFileURL } from "node:url";

/** Folders that builds and tests write: web/'s own, and installed packages anywhere. */
const writtenFolders = new Set(["dist", "test-results"]);
const packageFolder = "node_modules";

/** npm's own record of the installed packages, rewritten by every install. */
const installedPackages = "node_modules/.package-lock.json";

/** Where the last build's record is kept: not in dist/, which is embedded whole. */
export const stampFile = "node_modules/.cache/quillmar/page-stamp.json";

/**
 * The build's input files, relative to `root` with "/" separators, sorted.
 * @param {string} root
 * @returns {string[]}
 */
export function inputFiles(root) {
  /** @type {string[]} */
  const files = [];
  /** @param {string} folder */
  const walk = (folder) => {
    for (const name of readdirSync(join(root, folder))) {
      const path = folder === "" ? name : `${folder}/${name}`;
      // Followed like the bundler follows them: a linked file counts by its content.
      const stats = statSync(join(root, path), { throwIfNoEntry: false });
      if (stats === undefined) continue;
      if (stats.isDirectory()) {
        if (name !== packageFolder && !writtenFolders.has(path)) walk(path);
      } else if (stats.isFile()) {
        files.push(path);
      }
    }
  };
  walk("");
  if (statSync(join(root, installedPackages), { throwIfNoEntry: false })?.isFile()) {
    files.push(installedPackages);
  }
  return files.sort();
}

/**
 * @param {import("node:crypto").Hash} hash
 * @param {string | Buffer} part
 */
function feed(hash, part) {
  const bytes = typeof part === "string" ? Buffer.from(part) : part;
  hash.update(`${bytes.length}:`);
  hash.update(bytes);
}

/**
 * A digest of everything the page's build reads: the input files, the
 * environment variables the bundler hands to the page, and Node's version.
 * @param {string} root
 * @param {Record<string, string | undefined>} env
 * @returns {string}
 */
export function inputDigest(root, env) {
  const hash = createHash("sha256");
  feed(hash, process.version);
  const names = Object.keys(env)
    .filter((name) => name.startsWith("VITE_") || name === "NODE_ENV")
    .sort();
  for (const name of names) {
    feed(hash, name);
    feed(hash, env[name] ?? "");
  }
  for (const file of inputFiles(root)) {
    feed(hash, file);
    feed(hash, readFileSync(join(root, file)));
  }
  return hash.digest("hex");
}

/**
 * A digest of dist/, or null when it holds no page.
 * @param {string} root
 * @returns {string | null}
 */
export function outputDigest(root) {
  const dist = join(root, "dist");
  if (!statSync(join(dist, "index.html"), { throwIfNoEntry: false })?.isFile()) return null;
  const hash = createHash("sha256");
  const files = readdirSync(dist, { recursive: true, encoding: "utf8" })
    .filter((path) => statSync(join(dist, path)).isFile())
    .sort();
  for (const file of files) {
    feed(hash, file);
    feed(hash, readFileSync(join(dist, file)));
  }
  return hash.digest("hex");
}

/**
 * Whether dist/ is what a build of the current inputs would give.
 * @param {string} root
 * @param {Record<string, string | undefined>} env
 * @returns {boolean}
 */
export function isCurrent(root, env) {
  /** @type {{ inputs?: unknown; output?: unknown }} */
  let stamp;
  try {
    stamp = JSON.parse(readFileSync(join(root, stampFile), "utf8"));
  } catch {
    return false;
  }
  const output = outputDigest(root);
  return output !== null && stamp.output === output && stamp.inputs === inputDigest(root, env);
}

/**
 * Records a finished build of the inputs whose digest was taken before it
 * started, so an edit made while it ran still counts as a change.
 * @param {string} root
 * @param {string} inputs
 */
export function recordBuild(root, inputs) {
  const path = join(root, stampFile);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, `${JSON.stringify({ inputs, output: outputDigest(root) })}\n`);
}

/**
 * @param {string} root
 * @param {string} tool
 * @param {string[]} args
 */
function run(root, tool, args) {
  const result = spawnSync(join(root, "node_modules/.bin", tool), args, { cwd: root, stdio: "inherit" });
  if (result.error !== undefined) throw result.error;
  if (result.status !== 0) process.exit(result.status ?? 1);
}

function main() {
  const root = fileURLToPath(new URL("..", import.meta.url));
  if (process.argv.includes("--if-changed") && isCurrent(root, process.env)) {
    console.log("page: unchanged since its last build, not built again");
    return;
  }
  const inputs = inputDigest(root, process.env);
  rmSync(join(root, stampFile), { force: true });
  run(root, "tsc", ["--noEmit", "-p", "."]);
  run(root, "vite", ["build"]);
  recordBuild(root, inputs);
}

if (process.argv[1] !== undefined && import.meta.url === pathToFileURL(process.argv[1]).href) main();
