// The event store of an ordinary browser tab: the log lives in the page's
// memory under the same rules as the database-backed store, and is lost when
// the tab closes.
import { deepFreeze } from "./deepFreeze";
import { compareByAt, DuplicateEventError, validateBatch, type EventRecord } from "./events";
import type { EventStorePort } from "./ports";

/**
 * The store's own copy: the payload has already passed the JSON round-trip
 * check, so its copy equals it while cutting every tie to the caller's
 * objects. The copy is frozen, since reads hand out the stored records.
 */
function copyRecord(record: EventRecord): EventRecord {
  return deepFreeze({
    ...record,
    actor: { ...record.actor },
    payload: JSON.parse(JSON.stringify(record.payload)) as unknown,
  });
}

const byAt = (records: EventRecord[]): EventRecord[] => records.sort(compareByAt);

export class InMemoryEventStore implements EventStorePort {
  private readonly records: EventRecord[] = [];
  private readonly known = new Set<string>();

  // Each operation does its whole work when called; only completion is later,
  // so appends take effect in call order.
  append(events: readonly EventRecord[]): Promise<void> {
    try {
      validateBatch(events);
      const already = events.map((e) => e.id).filter((id) => this.known.has(id));
      if (already.length > 0) throw new DuplicateEventError(already);
      for (const e of events) {
        this.records.push(copyRecord(e));
        this.known.add(e.id);
      }
      return Promise.resolve();
    } catch (e) {
      return Promise.reject(e);
    }
  }

  load(workId: string): Promise<EventRecord[]> {
    return Promise.resolve(byAt(this.records.filter((r) => r.workId === workId)));
  }

  loadContext(workId: string, context: string): Promise<EventRecord[]> {
    return Promise.resolve(byAt(this.records.filter((r) => r.workId === workId && r.context === context)));
  }

  listWorkIds(): Promise<string[]> {
    const first = new Map<string, EventRecord>();
    for (const r of this.records) if (!first.has(r.workId)) first.set(r.workId, r);
    return Promise.resolve(byAt([...first.values()]).map((r) => r.workId));
  }
}
