// The kit's text lookup: overrides, the locale's table, English, Japanese,
// then the key itself; placeholders filled; shortcut labels per platform.

export type KitLocale = "ja" | "en";

/** key → text, one map per language. */
export type KitTable = Readonly<Partial<Record<KitLocale, Readonly<Record<string, string>>>>>;

/** locale → namespace → key → text. */
export type KitOverrides = Readonly<
  Partial<Record<KitLocale, Readonly<Record<string, Readonly<Record<string, string>>>>>>
>;

export interface KitContextValue {
  readonly locale: KitLocale;
  readonly platform: string;
  readonly overrides: KitOverrides;
}

export type KitValues = Readonly<Record<string, unknown>>;

const present = (text: string | null | undefined): text is string => text !== undefined && text !== null;

export function kitLookup(namespace: string, table: KitTable, context: KitContextValue, key: string): string {
  const candidates = [
    context.overrides[context.locale]?.[namespace]?.[key],
    table[context.locale]?.[key],
    table.en?.[key],
    table.ja?.[key],
  ];
  return candidates.find(present) ?? key;
}

const placeholder = /\{([A-Za-z0-9_]+)\}/g;

export function fillKitText(text: string, values?: KitValues): string {
  if (values === undefined) return text;
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

export function platformKeys(text: string, platform: string): string {
  if (platform === "mac") return text;
  return text.replaceAll("⌘⇧", "Ctrl+Shift+").replaceAll("⌘", "Ctrl+");
}
