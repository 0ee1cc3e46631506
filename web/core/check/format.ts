// Number formats of the issue messages. Three rounding rules live in the
// checker and must not be mixed up: the geometry rounds half to even
// (`roundHalfEven2`), the gauges round a percentage half up (`formatGauge`),
// and the messages round here, an exact tie going away from zero.

/**
 * The value with exactly `decimals` digits after the point, the nearest such
 * value chosen on the double's exact value and an exact tie going away from
 * zero: 12.5 gives "13", 0.125 gives "0.13", 1.005 gives "1.00" (the double
 * lies below the tie). `toFixed` is defined on the exact value with ties to
 * the larger magnitude, which is this rule; formatters that round ties to
 * even are not.
 */
export function formatDecimals(value: number, decimals: 0 | 2): string {
  return value.toFixed(decimals);
}

/** Shortest decimal form that reads back as the same double; integers without a point. */
export function formatShortest(value: number): string {
  return String(value);
}

/** "[0, 0, 1.2, 1]". */
export function formatList(numbers: readonly number[]): string {
  return `[${numbers.map(formatShortest).join(", ")}]`;
}

/** "(4,)" for one element, "(2, 3, 1)" for several, "()" for none. */
export function formatTuple(numbers: readonly number[]): string {
  if (numbers.length === 1) return `(${formatShortest(numbers[0]!)},)`;
  return `(${numbers.map(formatShortest).join(", ")})`;
}
