// The page renderer and the reader in the real window (WebKitGTK under
// Xvfb), driven through WebKitWebDriver: the built-in works in the reader in
// Japanese and English, its keys and themes, and on the renderer's fixture
// page (built here and served locally) English horizontal lettering, art
// clipped to the panels and a letter drag with the pointer captured.
//
//   node --experimental-websocket e2e/shell/page.e2e.mjs <program> <artifacts folder>

import { rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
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
import { pageOrigin as findPageOrigin, realInput, windowOrigin } from "./xinput.mjs";

const { program, artifacts } = checksArgs("page.e2e.mjs");

const web = fileURLToPath(new URL("../../web/", import.meta.url));
// X key symbols of the keys the checks type.
const keysyms = { ArrowLeft: "ff51", ArrowRight: "ff53", Escape: "ff1b" };

const { check, finish } = checkRunner("page");

/** Builds the renderer's fixture page with the page's own tools and serves it; returns its address and a stop. */
async function serveFixture() {
  const require = createRequire(join(web, "package.json"));
  const vite = await import(pathToFileURL(require.resolve("vite")).href);
  const { buildFixture, fixtureRoot: root } = await import(
    pathToFileURL(join(web, "e2e", "fixture", "build.mjs")).href
  );
  const outDir = await buildFixture();
  const server = await vite.preview({
    root,
    configFile: false,
    build: { outDir },
    preview: { port: 0, host: "127.0.0.1" },
    logLevel: "silent",
  });
  const { port } = server.httpServer.address();
  return {
    url: `http://127.0.0.1:${port}/index.html`,
    stop: () => {
      server.httpServer.close();
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}

const { xinput, remove: removeInputTool } = realInput();

const tree = tempTree("page");
const driver = await Driver.start(programEnv(tree, harnessEnv));
let fixture = null;
try {
  const session = await driver.newSession(program);

  const run = (body, args = []) => session.executeAsync(body, args);
  const settled = () =>
    run(
      "await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));",
    );
  const clickText = (text) =>
    session.execute(
      `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]);
       if (!b) throw new Error("no button " + arguments[0]); b.click();`,
      [text],
    );
  const pageOrigin = () => findPageOrigin(session, xinput);
  // Without a window manager the keyboard follows the pointer: keep it over the window.
  const press = (key) => {
    const origin = windowOrigin();
    xinput("move", origin.x + 5, origin.y + 5, "key", keysyms[key]);
  };
  const screenshot = async (name) => {
    await settled();
    writeFileSync(
      join(artifacts, name),
      Buffer.from(await session.request("GET", "/screenshot"), "base64"),
    );
  };
  /** What a spread shows: writing modes, outline and text sizes, sound-effect strokes, art and clips. */
  const spreadFacts = (selector) =>
    session.execute(
      `const spread = document.querySelector(arguments[0]);
       if (!spread) return null;
       const size = (el) => { const r = el.getBoundingClientRect(); return { w: r.width, h: r.height }; };
       return {
         nan: spread.innerHTML.includes("NaN"),
         balloons: [...spread.querySelectorAll(".balloon")].map((b) => ({
           type: b.classList[1],
           mode: getComputedStyle(b).writingMode,
           text: size(b.querySelector(".btext")),
           shape: b.querySelector(".bshape") ? size(b.querySelector(".bshape")) : null,
         })),
         sfx: [...spread.querySelectorAll(".sfx")].map((s) => ({
           mode: getComputedStyle(s).writingMode,
           stroke: parseFloat(getComputedStyle(s).getPropertyValue("-webkit-text-stroke-width")),
         })),
         panels: spread.querySelectorAll(".pwrap").length,
         art: [...spread.querySelectorAll(".pclip .art")].map((img) => img.naturalWidth),
         clips: [...spread.querySelectorAll(".pclip")].map((c) => getComputedStyle(c).clipPath || getComputedStyle(c).webkitClipPath),
       };`,
      [selector],
    );
  const assertLettering = (facts, mode) => {
    assert.ok(facts, "no spread on screen");
    assert.equal(facts.nan, false, "NaN in the drawing");
    assert.ok(facts.balloons.length > 0, "no balloons");
    for (const b of facts.balloons) {
      assert.equal(b.mode, mode);
      if (b.type === "mono" || b.type === "none") continue;
      assert.ok(b.shape, `a ${b.type} balloon has no outline`);
      assert.ok(
        b.shape.w > b.text.w && b.shape.h > b.text.h,
        `outline ${JSON.stringify(b)} does not surround its text`,
      );
      assert.ok(
        b.shape.w * b.shape.h < 9 * b.text.w * b.text.h,
        `outline ${JSON.stringify(b)} does not hug its text`,
      );
    }
    for (const s of facts.sfx) {
      assert.equal(s.mode, mode);
      assert.ok(s.stroke > 0, "a sound effect has no stroke");
    }
  };
  const readerState = () =>
    session.execute(`const r = document.querySelector(".reader");
      return r && { label: r.querySelector(".rfoot .label").textContent, stage: r.querySelector(".rstage").className };`);

  await waitFor(
    () => session.execute(`return document.querySelector("#root")?.childElementCount > 0 || null;`),
  );

  for (const [lang, langButton, read] of [
    ["ja", "日本語", "読む"],
    ["en", "English", "Read"],
  ]) {
    for (const [work, title] of [
      ["pinch", "代打"],
      ["umbrella", "持ち手"],
    ]) {
      await check(`the reader draws ${work} vertically in the ${lang} interface`, async () => {
        await clickText(langButton);
        await session.execute(
          `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.startsWith(arguments[0]));
           if (!b) throw new Error("no work " + arguments[0]); b.click();`,
          [title],
        );
        await session.execute(
          `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.includes(arguments[0]));
           if (!b) throw new Error("no read button"); b.click();`,
          [read],
        );
        await waitFor(() =>
          session.execute(`return document.querySelector(".reader .page") ? true : null;`),
        );
        await session.execute(`document.querySelector('.reader select').value = "letter";
          document.querySelector('.reader select').dispatchEvent(new Event("change", { bubbles: true }));`);
        await press("ArrowLeft");
        await waitFor(async () => ((await readerState())?.label.startsWith("P.2–3") ? true : null));
        // The counter reads on in Japanese and stands apart in English.
        assert.equal(
          (await readerState()).label,
          lang === "ja" ? "P.2–3 / 4ページ（2 / 3）" : "P.2–3 / 4 · Page 2 of 3",
        );
        await settled();
        assertLettering(await spreadFacts(".reader .spread"), "vertical-rl");
        await screenshot(`page-webkit-${work}-${lang}.png`);
        await press("Escape");
        assert.ok(
          await waitFor(async () => ((await readerState()) === null ? true : null)),
          "Escape did not close the reader",
        );
      });
    }
  }

  await check("the reader's arrows, buttons and themes in the real window", async () => {
    await clickText("日本語");
    await clickText("読む");
    await waitFor(() =>
      session.execute(`return document.querySelector(".reader .page") ? true : null;`),
    );
    await press("ArrowLeft");
    await waitFor(async () => ((await readerState())?.label.startsWith("P.2–3") ? true : null));
    await clickText("▶");
    await waitFor(async () => ((await readerState())?.label.startsWith("P.1 ") ? true : null));
    await press("ArrowLeft");
    await clickText("黒");
    await waitFor(async () => ((await readerState())?.stage === "rstage dark" ? true : null));
    await screenshot("page-webkit-reader-dark.png");
    await clickText("生成り");
    await waitFor(async () => ((await readerState())?.stage === "rstage cream" ? true : null));
    await screenshot("page-webkit-reader-cream.png");
    // Focus sits in the reader; the studio below cannot take it.
    const focus = await session.execute(`return {
      inReader: document.querySelector(".reader").contains(document.activeElement),
      studioInert: [...document.querySelectorAll("[inert]")].length > 0,
    };`);
    assert.deepEqual(focus, { inReader: true, studioInert: true });
    await press("Escape");
    assert.ok(
      await waitFor(async () => ((await readerState()) === null ? true : null)),
      "Escape did not close the reader",
    );
  });

  fixture = await serveFixture();
  await session.request("POST", "/url", { url: fixture.url });
  await waitFor(() => session.execute(`return window.fixture ? true : null;`));
  const show = (options) =>
    run(
      `window.fixture.show(args[0]);
       await document.fonts.ready;
       await Promise.all([...document.images].map((img) => img.decode().catch(() => undefined)));
       await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`,
      [options],
    );

  await check("English lettering runs horizontally over art clipped to the panels", async () => {
    await show({ work: "english", lang: "en", stage: "letter", art: true, spread: 1 });
    const facts = await waitFor(async () => {
      const seen = await spreadFacts(".spread");
      return seen.art.length > 0 && seen.art.every((w) => w > 0) ? seen : null;
    });
    assertLettering(facts, "horizontal-tb");
    assert.equal(facts.art.length, facts.panels);
    assert.ok(
      facts.art.every((w) => w > 0),
      "an art image did not load",
    );
    assert.ok(
      facts.clips.every((c) => c.startsWith("polygon(")),
      `clips: ${facts.clips.join(" | ")}`,
    );
    await screenshot("page-webkit-english-en.png");
  });

  await check("Japanese lettering runs vertically over the art of the first work", async () => {
    await show({ work: "pinch", lang: "ja", stage: "letter", art: true, spread: 1 });
    assertLettering(await spreadFacts(".spread"), "vertical-rl");
    await screenshot("page-webkit-pinch-art-ja.png");
  });

  await check("a letter drag captures the pointer and stores the drop", async () => {
    await show({ work: "pinch", stage: "letter", spread: 1 });
    await session.execute(
      `const el = document.querySelector(".balloon"); window.captured = []; let down = false;
       el.addEventListener("pointerdown", () => { down = true; });
       el.addEventListener("pointerup", () => { down = false; });
       el.addEventListener("pointermove", (e) => { if (down) window.captured.push(el.hasPointerCapture(e.pointerId)); });
       const r = el.getBoundingClientRect(); window.dragFrom = { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    );
    const from = await session.execute(`return window.dragFrom;`);
    const page = await pageOrigin();
    const x = Math.round(page.x + from.x);
    const y = Math.round(page.y + from.y);
    xinput(
      "move",
      x,
      y,
      "down",
      "move",
      x - 10,
      y + 8,
      "move",
      x - 25,
      y + 16,
      "move",
      x - 40,
      y + 25,
      "up",
    );
    const placed = await waitFor(
      () =>
        session.execute(
          `return window.fixture.studio.state.getState().events.find((e) => e.type === "letter_placed")?.payload ?? null;`,
        ),
    );
    const captured = await session.execute(`return window.captured;`);
    assert.ok(
      captured.length > 0 && captured.every(Boolean),
      `pointer capture during the drag: ${JSON.stringify(captured)}`,
    );
    assert.ok(
      placed.to[0] < placed.from[0] && placed.to[1] > placed.from[1],
      JSON.stringify(placed),
    );
    await screenshot("page-webkit-letter-drag.png");
  });
} finally {
  fixture?.stop();
  driver.stop();
  removeInputTool();
}

finish();
