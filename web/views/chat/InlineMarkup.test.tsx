import { render } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { InlineMarkup } from "./InlineMarkup";

const html = (text: string) => render(<InlineMarkup text={text} />).container.innerHTML;

describe("InlineMarkup", () => {
  it.each([
    ["bold", "a **b** c", "a <strong>b</strong> c"],
    ["code", "the `actor` is", "the <code>actor</code> is"],
    ["unclosed", "**open", "**open"],
    ["nested: back-quotes stay plain inside bold", "**a `b` c**", "<strong>a `b` c</strong>"],
    ["across a line break", "**a\nb**", "**a\nb**"],
    ["four asterisks", "****", "****"],
    // Markup in the text is text: escaped, never an element.
    [
      "hostile text",
      "<img src=x onerror=alert(1)> **<b>x</b>**",
      "&lt;img src=x onerror=alert(1)&gt; <strong>&lt;b&gt;x&lt;/b&gt;</strong>",
    ],
  ])("%s", (_name, text, expected) => {
    expect(html(text)).toBe(expected);
  });
});
