export { createAppUpdate, dayMs, shouldShowUpdate } from "./appUpdate";
export type { AppUpdate, AppUpdateOptions, AppUpdateState, UpdateError, UpdateErrorCode } from "./appUpdate";
export { bridgeUpdaterBackend, checkTimeoutMs, updaterBackend } from "./updaterBackend";
export type { ReleaseHandle, UpdateBackend, UpdateInfo, Updater } from "./updaterBackend";
