import { describe, expect, it } from "vitest";
import { failureMessage, plainText } from "./failureText";

describe("failureMessage", () => {
  it.each([
    ["an error", new TypeError("bad id"), "bad id"],
    ["a string", "store closed", "store closed"],
    ["a number", 42, "42"],
    ["undefined", undefined, "undefined"],
    ["an object without a prototype", Object.create(null) as unknown, "[object Object]"],
    [
      "a value whose text form throws",
      {
        toString() {
          throw new Error("no");
        },
      },
      "[object Object]",
    ],
  ])("gives %s as text without throwing", (_, value, text) => {
    expect(failureMessage(value)).toBe(text);
  });

  it("uses the text form, not the message, of an error-like object", () => {
    expect(plainText({ message: "m" })).toBe("[object Object]");
    expect(failureMessage({ message: "m" })).toBe("[object Object]");
  });
});
