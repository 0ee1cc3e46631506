import { createContext, useContext, useMemo, type ReactNode } from "react";
import {
  fillKitText,
  kitLookup,
  platformKeys,
  type KitContextValue,
  type KitLocale,
  type KitOverrides,
  type KitTable,
  type KitValues,
} from "./lookup";

const noOverrides: KitOverrides = Object.freeze({});

export const LocaleContext = createContext<KitContextValue>({ locale: "ja", platform: "mac", overrides: noOverrides });

export function useLocale(): KitContextValue {
  return useContext(LocaleContext);
}

export interface LocaleProviderProps {
  locale: KitLocale;
  platform?: string;
  overrides?: KitOverrides;
  children?: ReactNode;
}

export function LocaleProvider({ locale, platform = "mac", overrides = noOverrides, children }: LocaleProviderProps) {
  const value = useMemo(() => ({ locale, platform, overrides }), [locale, platform, overrides]);
  return <LocaleContext.Provider value={value}>{children}</LocaleContext.Provider>;
}

export type KitT = (key: string, values?: KitValues) => string;

/** A hook that gives the texts of one namespace in the nearest locale. */
export function kitTexts(namespace: string, table: KitTable): () => KitT {
  return function useKitTexts() {
    const context = useLocale();
    return useMemo<KitT>(
      () => (key, values) =>
        platformKeys(fillKitText(kitLookup(namespace, table, context, key), values), context.platform),
      [context],
    );
  };
}
