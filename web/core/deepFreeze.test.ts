import { describe, expect, it } from "vitest";
import { deepFreeze } from "./deepFreeze";

describe("deepFreeze", () => {
  it("freezes every level and returns the same value", () => {
    const value = { a: [1, { b: "c" }], d: { e: null } };
    expect(deepFreeze(value)).toBe(value);
    expect(Object.isFrozen(value.a)).toBe(true);
    expect(Object.isFrozen(value.a[1])).toBe(true);
    expect(Object.isFrozen(value.d)).toBe(true);
  });

  it("ends on a value that holds itself and passes other values through", () => {
    const cycle: { self?: unknown } = {};
    cycle.self = cycle;
    expect(deepFreeze(cycle)).toBe(cycle);
    expect(Object.isFrozen(cycle)).toBe(true);
    expect(deepFreeze(null)).toBeNull();
    expect(deepFreeze("text")).toBe("text");
  });
});
