export { EscapeListener, type EscapeListenerProps } from "./EscapeListener";
export { isComposing, isSendKey, isTextEntry } from "./keys";
export { LocaleContext, LocaleProvider, kitTexts, useLocale, type KitT, type LocaleProviderProps } from "./locale";
export {
  fillKitText,
  kitLookup,
  platformKeys,
  type KitContextValue,
  type KitLocale,
  type KitOverrides,
  type KitTable,
  type KitValues,
} from "./lookup";
export { topOverlay } from "./overlays";
export { currentPlatform } from "./platform";
export { guideTexts } from "./texts/guide";
export { settingsTexts } from "./texts/settings";
export { shellTexts } from "./texts/shell";
export { ThinkingDots } from "./ThinkingDots";
export { useElementSize, type ElementSize } from "./useElementSize";
export { useKeydown, type KeydownOptions } from "./useKeydown";
export { useMount } from "./useMount";
export { useStickToBottom, stickThreshold } from "./useStickToBottom";
export { shallowEqual, useStore, type ReadableStore } from "./useStore";
