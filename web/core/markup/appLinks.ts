// Links inside the program's own Markdown: a scheme (and a first path
// segment) names things the owner of the view can open, by a slug.

export interface AppLinkPlace {
  readonly scheme: string;
  /** The first path segment; "feature" when not given. */
  readonly path?: string;
}

const slugShape = /^[a-z][a-z0-9-]*$/;

/** "quil:handoff/m-0199…" → "m-0199…"; null unless the rest is a lower-case slug. */
export function appLinkSlug({ scheme, path = "feature" }: AppLinkPlace, target: string): string | null {
  const prefix = `${scheme}:${path}/`;
  if (!target.startsWith(prefix)) return null;
  const rest = target.slice(prefix.length);
  return slugShape.test(rest) ? rest : null;
}

/** Whether a link target is one of the program's own (scheme and a colon). */
export function isAppLink({ scheme }: AppLinkPlace, target: string): boolean {
  return target.startsWith(`${scheme}:`);
}
