// Test doubles for the studio: an event store and an image generator whose
// every call can be held open and settled by the test, and a studio built on
// them with a predictable id factory.

import { createIdFactory, type EventRecord } from "../../events";
import { InMemoryEventStore } from "../../memoryEventStore";
import {
  createPlainStore,
  type ArtRequest,
  type ArtResult,
  type EventStorePort,
  type ImageGeneratorPort,
} from "../../ports";
import { deferred, type Deferred } from "../../testing/deferred";
import { createStudio, type Studio, type StudioOptions } from "../studio";

/** Lets every settled promise run its continuations. */
export const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * An in-memory store whose calls go through unless the test holds them:
 * with `hold` set, each call waits for the test to release or fail it.
 */
export class ControlledStore implements EventStorePort {
  readonly inner = new InMemoryEventStore();
  hold = false;
  failWith: unknown = null;
  readonly appends: EventRecord[][] = [];
  readonly loads: string[] = [];
  readonly held: { kind: "append" | "load"; gate: Deferred<void> }[] = [];

  private async gate(kind: "append" | "load"): Promise<void> {
    if (this.failWith !== null) throw this.failWith;
    if (!this.hold) return;
    const gate = deferred<void>();
    this.held.push({ kind, gate });
    await gate.promise;
  }

  /** Releases the oldest held call (or the one at `index`). */
  release(index = 0): void {
    const [call] = this.held.splice(index, 1);
    if (!call) throw new Error("no held call");
    call.gate.resolve();
  }

  failHeld(reason: unknown, index = 0): void {
    const [call] = this.held.splice(index, 1);
    if (!call) throw new Error("no held call");
    call.gate.reject(reason);
  }

  async append(events: readonly EventRecord[]): Promise<void> {
    this.appends.push([...events]);
    await this.gate("append");
    await this.inner.append(events);
  }

  async load(workId: string): Promise<EventRecord[]> {
    this.loads.push(workId);
    // What the store holds when asked, delivered when the test lets it through.
    const snapshot = this.inner.load(workId);
    await this.gate("load");
    return snapshot;
  }

  loadContext(workId: string, context: string): Promise<EventRecord[]> {
    return this.inner.loadContext(workId, context);
  }

  listWorkIds(): Promise<string[]> {
    return this.inner.listWorkIds();
  }

  /** The types of every record handed to `append`, stored or not. */
  appendedTypes(): string[] {
    return this.appends.flat().map((e) => e.type);
  }
}

export class ControlledImages implements ImageGeneratorPort {
  readonly requests: ArtRequest[] = [];
  readonly generations: Deferred<ArtResult>[] = [];
  readonly reads: { sha256: string; answer: Deferred<string | null> }[] = [];
  availableAnswer: () => Promise<boolean> = async () => true;
  availableCalls = 0;

  generate(request: ArtRequest): Promise<ArtResult> {
    this.requests.push(request);
    const answer = deferred<ArtResult>();
    this.generations.push(answer);
    return answer.promise;
  }

  read(sha256: string): Promise<string | null> {
    const answer = deferred<string | null>();
    this.reads.push({ sha256, answer });
    return answer.promise;
  }

  available(): Promise<boolean> {
    this.availableCalls += 1;
    return this.availableAnswer();
  }
}

/** Ids 0199f4c0-…-8000-TT000000NNNN, one per call, at fixed times; `tag` keeps factories apart. */
export function countingFactory(tag = 0) {
  let n = 0;
  return createIdFactory({
    nowMs: () => 1_765_000_000_000 + n,
    randomBytes: () => {
      n += 1;
      return Uint8Array.from([0, 0, 0, 0, tag & 0xff, 0, 0, 0, (n >> 8) & 0xff, n & 0xff]);
    },
  });
}

export interface Harness {
  studio: Studio;
  store: ControlledStore;
  images: ControlledImages;
  saved: string[];
}

export function makeStudio(options: Partial<StudioOptions> = {}): Harness {
  const store = new ControlledStore();
  const images = new ControlledImages();
  const saved: string[] = [];
  const studio = createStudio({
    store,
    factory: countingFactory(),
    createStore: createPlainStore,
    runtime: "browser",
    imageGen: images,
    initialLang: "ja",
    saveLang: (lang) => saved.push(lang),
    ...options,
  });
  return { studio, store, images, saved };
}
