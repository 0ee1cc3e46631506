import type { AppUpdate } from "../../core/update";
import { useStore } from "../kit";
import { UpdateBanner } from "./UpdateBanner";

/** The banner on the live update state; only it redraws as a download goes on. */
export function LiveUpdateBanner({ appUpdate }: { appUpdate: AppUpdate }) {
  const state = useStore(appUpdate.state);
  return <UpdateBanner state={state} onInstall={() => void appUpdate.install()} />;
}
