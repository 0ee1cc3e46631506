import { render, screen } from "@testing-library/preact";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { AppLinks } from "./appLinks";
import { MarkdownView } from "./MarkdownView";

function links(overrides: Partial<AppLinks> = {}): AppLinks {
  return { scheme: "quil", path: "handoff", has: (slug) => slug.startsWith("m-"), open: vi.fn(), ...overrides };
}

const draw = (text: string, appLinks?: AppLinks) => render(<MarkdownView text={text} appLinks={appLinks} />).container;

describe("MarkdownView", () => {
  it("draws GitHub tables and task lists", () => {
    const md = draw("| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n- [ ] open");
    expect(md.querySelectorAll(".qz-md td")).toHaveLength(2);
    expect([...md.querySelectorAll("input[type=checkbox]")].map((c) => (c as HTMLInputElement).checked)).toEqual([
      true,
      false,
    ]);
  });

  it("draws a code span inline, and one with a line break or a language as a block", () => {
    const md = draw("say `hi`\n\n```ts\nconst x = 1;\n```\n\n```\na\nb\n```");
    expect(md.querySelector(".qz-md-code")!.textContent).toBe("hi");
    expect([...md.querySelectorAll(".qz-md-pre")].map((e) => e.textContent)).toEqual(["const x = 1;", "a\nb"]);
    expect(md.querySelectorAll("pre pre")).toHaveLength(0);
  });

  it("turns a known app link into a button that opens its slug", async () => {
    const appLinks = links();
    draw("[Hand it over](quil:handoff/m-0199abcd)", appLinks);
    const button = screen.getByRole("button", { name: "Hand it over →" });
    expect(button.className).toBe("qz-app-link");
    await userEvent.click(button);
    expect(appLinks.open).toHaveBeenCalledWith("m-0199abcd");
    expect(document.querySelector("a")).toBeNull();
  });

  it.each([
    ["a slug with an upper-case letter", "[x](quil:handoff/m-ABC)", links()],
    ["a slug the owner does not know", "[x](quil:handoff/other)", links()],
    ["a dangerous address", "[x](javascript:alert(1))", links()],
    ["an app link without app links given", "[x](quil:handoff/m-1)", undefined],
  ])("shows %s as plain text", (_name, text, appLinks) => {
    const md = draw(text, appLinks);
    expect(md.querySelector("a, button")).toBeNull();
    expect(md.textContent).toBe("x");
  });

  it("shows a disabled app link with its reason", () => {
    draw("[x](quil:handoff/m-1)", links({ disabled: () => "not now" }));
    const button = screen.getByRole("button", { name: "x →" });
    expect(button).toHaveProperty("disabled", true);
    expect(button.title).toBe("not now");
  });

  it("opens a web link in a new window without a referrer", () => {
    draw("[site](https://example.com/a)", links());
    const link = screen.getByRole("link", { name: "site" });
    expect([link.getAttribute("href"), link.getAttribute("target"), link.getAttribute("rel")]).toEqual([
      "https://example.com/a",
      "_blank",
      "noopener noreferrer",
    ]);
  });

  it("keeps raw HTML as text and never loads an image", () => {
    const md = draw(
      '<img src=x onerror="alert(1)">\n\n| a |\n|---|\n| <script>alert(2)</script> |\n\n![cat](https://example.com/cat.png)\n\n<iframe src="https://example.com"></iframe>',
    );
    expect(md.querySelector("img, script, iframe")).toBeNull();
    expect(md.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(md.textContent).toContain("<script>alert(2)</script>");
    expect(md.textContent).toContain("cat");
  });
});
