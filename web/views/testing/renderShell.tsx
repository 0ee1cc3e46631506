// Renders the whole frame over a test studio, and seeds a work's record.
import { makeEvent, aiActor, userActor } from "../../core/events";
import { Shell } from "../frame/Shell";
import { countingFactory, type ControlledStore } from "../../core/studio/testing/harness";
import { renderWithStudio, type RenderedStudio, type TestApp, type TestAppOptions } from "./renderWithStudio";

export function renderShell(options: TestAppOptions & { app?: TestApp; platform?: string } = {}): RenderedStudio {
  return renderWithStudio(
    (app) => <Shell studio={app.studio} guideChat={app.guideChat} appUpdate={app.appUpdate} />,
    options,
  );
}

/** Stores `users` decisions of the user and `ais` of an AI model for the work. */
export async function seedRecord(store: ControlledStore, workId: string, users: number, ais: number): Promise<void> {
  const factory = countingFactory(7);
  const record = (ai: boolean) =>
    makeEvent(factory, {
      workId,
      context: "check",
      type: "issue_accepted",
      actor: ai ? aiActor("codex") : userActor,
      payload: {},
    });
  await store.inner.append([
    ...Array.from({ length: users }, () => record(false)),
    ...Array.from({ length: ais }, () => record(true)),
  ]);
}
