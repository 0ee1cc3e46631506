/**
 * The running system as the kit names it: "mac" keeps ⌘ in shortcut labels,
 * anything else shows Ctrl. Read from the browser, so tests can pass their own.
 */
export function currentPlatform(
  nav: { platform?: string; userAgent?: string } | undefined = globalThis.navigator,
): string {
  const hint = `${nav?.platform ?? ""} ${nav?.userAgent ?? ""}`;
  if (/Mac|iPhone|iPad/i.test(hint)) return "mac";
  if (/Win/i.test(hint)) return "windows";
  return "linux";
}
