import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type PageHarness } from "./browser";

let harness: PageHarness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

describe("the page in an ordinary browser", () => {
  it("loads its scripts and renders into the root without errors", async () => {
    const page = await harness.newPage();
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(e.message));
    // Chromium asks every site for /favicon.ico on its own; the page never does.
    page.on("response", (r) => {
      if (r.status() >= 400 && !r.url().endsWith("/favicon.ico")) errors.push(`${r.status()} ${r.url()}`);
    });
    await page.goto(harness.baseUrl);
    await page.waitForSelector("#root > *");
    expect(await page.title()).toBe("quillmar");
    expect(errors).toEqual([]);
    await page.close();
  });
});
