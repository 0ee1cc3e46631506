// Who made a work's decisions: the user's and the AI models' shares, overall
// and per context, and each actor's part. A pure fold over the event list.
import { actorFromKey, actorKey, type Actor, type EventRecord } from "./events";

export type Share = { user: number; ai: number; total: number; userRatio: number };

export type ActorSummary = {
  key: string;
  actor: Actor;
  count: number;
  firstAt: string;
  lastAt: string;
  /** Counts per context, keys in order of first occurrence for this actor. */
  byContext: Record<string, number>;
};

export type Provenance = {
  overall: Share;
  /** Keys in ascending order. */
  byContext: Record<string, Share>;
  models: string[];
  actors: ActorSummary[];
};

const byCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

function share(user: number, ai: number): Share {
  const total = user + ai;
  return { user, ai, total, userRatio: total === 0 ? 0 : user / total };
}

export function foldProvenance(events: readonly EventRecord[]): Provenance {
  let user = 0;
  let ai = 0;
  const contexts = new Map<string, { user: number; ai: number }>();
  const models = new Set<string>();
  for (const e of events) {
    const isUser = e.actor.kind === "user";
    const c = contexts.get(e.context) ?? { user: 0, ai: 0 };
    if (isUser) {
      user++;
      c.user++;
    } else {
      ai++;
      c.ai++;
      models.add((e.actor as { model: string }).model);
    }
    contexts.set(e.context, c);
  }

  const byContext: Record<string, Share> = Object.fromEntries(
    [...contexts.keys()].sort(byCodeUnits).map((name) => {
      const c = contexts.get(name)!;
      return [name, share(c.user, c.ai)];
    }),
  );

  const entries = new Map<string, { count: number; firstAt: string; lastAt: string; byContext: Map<string, number> }>();
  for (const e of events) {
    const key = actorKey(e.actor);
    const entry = entries.get(key);
    if (!entry) {
      entries.set(key, { count: 1, firstAt: e.at, lastAt: e.at, byContext: new Map([[e.context, 1]]) });
      continue;
    }
    entry.count++;
    if (e.at < entry.firstAt) entry.firstAt = e.at;
    if (e.at > entry.lastAt) entry.lastAt = e.at;
    entry.byContext.set(e.context, (entry.byContext.get(e.context) ?? 0) + 1);
  }
  const actors: ActorSummary[] = [...entries].map(([key, entry]) => ({
    key,
    actor: actorFromKey(key),
    count: entry.count,
    firstAt: entry.firstAt,
    lastAt: entry.lastAt,
    byContext: Object.fromEntries(entry.byContext),
  }));
  actors.sort((a, b) => b.count - a.count || byCodeUnits(a.key, b.key));

  return { overall: share(user, ai), byContext, models: [...models].sort(byCodeUnits), actors };
}
