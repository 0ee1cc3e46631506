import { shouldShowUpdate, type AppUpdateState } from "../../core/update";
import { useUpdateTexts } from "./useUpdateTexts";

export interface UpdateBannerProps {
  state: AppUpdateState;
  onInstall: () => void;
}

/** A newer release and the one button that installs it; it cannot be dismissed. */
export function UpdateBanner({ state, onInstall }: UpdateBannerProps) {
  const texts = useUpdateTexts();
  if (!shouldShowUpdate(state)) return null;
  const error = texts.errorText(state);
  return (
    <div className="qz-update-banner" role="status">
      <span className="qz-update-banner-text">
        {texts.availableText(state)}
        {error === null ? null : (
          <>
            {" "}
            <span className="qz-update-error">{error}</span>
          </>
        )}
      </span>
      <button
        type="button"
        className="qz-button qz-primary"
        disabled={state.installing || state.checking}
        onClick={onInstall}
      >
        {texts.installLabel(state)}
      </button>
    </div>
  );
}
