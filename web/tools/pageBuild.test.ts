import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { inputDigest, isCurrent, recordBuild } from "./pageBuild.mjs";

// A web/ folder as a build leaves it: sources, the installed packages and dist/.
const tree: Record<string, string> = {
  "index.html": '<script type="module" src="./views/main.tsx"></script>',
  "vite.config.ts": "export default {};",
  "tsconfig.json": "{}",
  "package.json": '{"version":"0.1.2"}',
  "package-lock.json": '{"lockfileVersion":3}',
  "views/main.tsx": "import { App } from './App';",
  "views/App.tsx": "export const App = () => null;",
  "core/labels.ts": 'export const title = "quillmar";',
  "node_modules/.package-lock.json": '{"packages":{"node_modules/vite":{"version":"8.4.2"}}}',
  "node_modules/vite/index.js": "export {};",
  "dist/index.html": "<html></html>",
  "dist/assets/index-abc.js": "console.log(1)",
  "test-results/last.json": "{}",
};

let root = "";
const env: Record<string, string | undefined> = { PATH: "/usr/bin" };

function write(path: string, text: string): void {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}

beforeEach(() => {
  root = mkdtempSync(join(tmpdir(), "page-build-"));
  for (const [path, text] of Object.entries(tree)) write(path, text);
  recordBuild(root, inputDigest(root, env));
});

afterEach(() => rmSync(root, { recursive: true, force: true }));

describe("whether the page is built again", () => {
  const cases: { change: string; apply: () => void; rebuilds: boolean }[] = [
    { change: "nothing", apply: () => {}, rebuilds: false },
    {
      change: "a view file touched with the same text",
      apply: () => utimesSync(join(root, "views/App.tsx"), new Date(), new Date(Date.now() + 60_000)),
      rebuilds: false,
    },
    {
      change: "a view file's text",
      apply: () => write("views/App.tsx", "export const App = () => 1;"),
      rebuilds: true,
    },
    { change: "a core file's text", apply: () => write("core/labels.ts", "export const title = 'q';"), rebuilds: true },
    { change: "index.html", apply: () => write("index.html", "<title>x</title>"), rebuilds: true },
    {
      change: "the bundler's settings",
      apply: () => write("vite.config.ts", "export default { base: '/' };"),
      rebuilds: true,
    },
    {
      change: "the compiler's settings",
      apply: () => write("tsconfig.json", '{"compilerOptions":{}}'),
      rebuilds: true,
    },
    { change: "the package file", apply: () => write("package.json", '{"version":"0.1.3"}'), rebuilds: true },
    { change: "the lockfile", apply: () => write("package-lock.json", '{"lockfileVersion":3,"x":1}'), rebuilds: true },
    {
      change: "the installed packages",
      apply: () => write("node_modules/.package-lock.json", '{"packages":{"node_modules/vite":{"version":"8.5.0"}}}'),
      rebuilds: true,
    },
    { change: "a new view file", apply: () => write("views/Extra.tsx", "export {};"), rebuilds: true },
    { change: "a removed file", apply: () => rmSync(join(root, "core/labels.ts")), rebuilds: true },
    { change: "an environment file", apply: () => write(".env", "VITE_TITLE=x"), rebuilds: true },
    { change: "a file in a new public folder", apply: () => write("public/robots.txt", ""), rebuilds: true },
    { change: "a page variable in the environment", apply: () => (env.VITE_TITLE = "x"), rebuilds: true },
    { change: "the build mode in the environment", apply: () => (env.NODE_ENV = "development"), rebuilds: true },
    {
      change: "dist/ edited by hand",
      apply: () => write("dist/assets/index-abc.js", "console.log(2)"),
      rebuilds: true,
    },
    { change: "dist/ removed", apply: () => rmSync(join(root, "dist"), { recursive: true }), rebuilds: true },
    {
      change: "the record removed",
      apply: () => rmSync(join(root, "node_modules/.cache"), { recursive: true }),
      rebuilds: true,
    },
    {
      change: "a tool's cache inside node_modules",
      apply: () => write("node_modules/.vite/deps/x.js", "x"),
      rebuilds: false,
    },
    { change: "a test's results", apply: () => write("test-results/last.json", '{"ok":false}'), rebuilds: false },
    { change: "an unrelated environment variable", apply: () => (env.HOME = "/tmp"), rebuilds: false },
  ];

  it.each(cases)("after $change: rebuilds $rebuilds", ({ apply, rebuilds }) => {
    expect(isCurrent(root, env)).toBe(true);
    apply();
    try {
      expect(isCurrent(root, env)).toBe(!rebuilds);
    } finally {
      delete env.VITE_TITLE;
      delete env.NODE_ENV;
      delete env.HOME;
    }
  });
});

it("records the inputs as they were when the build started", () => {
  const before = inputDigest(root, env);
  write("views/App.tsx", "export const App = () => 2;");
  recordBuild(root, before);
  expect(isCurrent(root, env)).toBe(false);
});
