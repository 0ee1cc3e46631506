// The page's side of the provenance log: who decided (actors), how a record
// is built, how ids and times are minted, and what the page refuses before a
// batch leaves it.

import { failureMessage, plainText } from "./failureText";

export type Actor = { readonly kind: "user" } | { readonly kind: "ai"; readonly model: string };

export type EventRecord = {
  readonly id: string;
  readonly workId: string;
  readonly context: string;
  readonly type: string;
  readonly schemaVersion: number;
  readonly at: string;
  readonly actor: Actor;
  readonly payload: unknown;
  readonly causationId?: string;
};

export interface IdFactory {
  newId(): string;
  now(): string;
}

export type IdFactoryOptions = {
  nowMs?: () => number;
  randomBytes?: (n: number) => Uint8Array;
};

export type NewEvent = {
  workId: string;
  context: string;
  type: string;
  actor: Actor;
  payload: unknown;
  causationId?: string | null;
};

// ---------------------------------------------------------------- actors

export const userActor: Actor = Object.freeze({ kind: "user" as const });

export function aiActor(model: string): Actor {
  return { kind: "ai", model };
}

export function actorKey(actor: Actor): string {
  return actor.kind === "user" ? "user" : `ai:${actor.model}`;
}

export function actorFromKey(key: string): Actor {
  return key === "user" ? userActor : aiActor(key.slice(3));
}

export function isActor(value: unknown): value is Actor {
  if (typeof value !== "object" || value === null) return false;
  const v = value as { kind?: unknown; model?: unknown };
  if (v.kind === "user") return true;
  return v.kind === "ai" && typeof v.model === "string" && v.model.length > 0;
}

// ---------------------------------------------------------------- records

export function makeEvent(factory: IdFactory, fields: NewEvent): EventRecord {
  const id = factory.newId();
  const record: {
    -readonly [K in keyof EventRecord]: EventRecord[K];
  } = {
    id,
    workId: fields.workId,
    context: fields.context,
    type: fields.type,
    schemaVersion: 1,
    at: factory.now(),
    actor: fields.actor,
    payload: fields.payload,
  };
  if (typeof fields.causationId === "string" && fields.causationId.length > 0) {
    record.causationId = fields.causationId;
  }
  return record;
}

/** Orders by the `at` texts; the fixed 24-character form makes text order time order. */
export function compareByAt(a: { at: string }, b: { at: string }): -1 | 0 | 1 {
  return a.at < b.at ? -1 : a.at > b.at ? 1 : 0;
}

// ---------------------------------------------------------------- identifiers

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

export function isUuidV7(value: unknown): value is string {
  return typeof value === "string" && UUID_V7.test(value);
}

export function checkedId(kind: string, value: unknown): string {
  if (isUuidV7(value)) return value;
  throw new TypeError(`${kind} の id が uuid v7 ではない: ${plainText(value)}`);
}

export const asWorkId = (value: unknown): string => checkedId("work", value);
export const asPanelId = (value: unknown): string => checkedId("panel", value);
export const asCharacterId = (value: unknown): string => checkedId("character", value);

const MAX_MS = 2 ** 48 - 1;

const hex2 = (b: number): string => (b & 0xff).toString(16).padStart(2, "0");

/**
 * A uuid v7 from a millisecond time and at least ten random bytes: 48 bits of
 * time, then 12 + 6 + 8 + 48 random bits around the version and variant.
 */
export function uuidV7(ms: number, bytes: ArrayLike<number>): string {
  if (!Number.isInteger(ms) || ms < 0 || ms > MAX_MS) {
    throw new RangeError(`uuid v7 の時刻が 48 bit に収まらない: ${ms}`);
  }
  if (bytes.length < 10) {
    throw new RangeError(`uuid v7 に必要な乱数は 10 バイト（渡されたのは ${bytes.length}）`);
  }
  const b = (i: number): number => (bytes[i] ?? 0) & 0xff;
  const t = ms.toString(16).padStart(12, "0");
  const a = (((b(0) << 8) | b(1)) & 0xfff).toString(16).padStart(3, "0");
  const variant = (b(2) & 0x3f) | 0x80;
  let tail = "";
  for (let i = 4; i < 10; i++) tail += hex2(b(i));
  return `${t.slice(0, 8)}-${t.slice(8)}-7${a}-${hex2(variant)}${hex2(b(3))}-${tail}`;
}

function secureRandomBytes(n: number): Uint8Array {
  const out = new Uint8Array(n);
  globalThis.crypto.getRandomValues(out);
  return out;
}

export function isoMillis(ms: number): string {
  return new Date(ms).toISOString();
}

export function createIdFactory(options: IdFactoryOptions = {}): IdFactory {
  const nowMs = options.nowMs ?? (() => Date.now());
  const randomBytes = options.randomBytes ?? secureRandomBytes;
  return {
    newId: () => {
      const ms = nowMs();
      return uuidV7(ms, randomBytes(10));
    },
    now: () => isoMillis(nowMs()),
  };
}

// ---------------------------------------------------------------- errors

export class InvalidEventError extends Error {
  override readonly name = "InvalidEventError";
  readonly problems: readonly string[];
  constructor(problems: readonly string[]) {
    super(`イベントの外枠が壊れている:\n  ${problems.join("\n  ")}`);
    this.problems = [...problems];
  }
}

export class DuplicateEventError extends Error {
  override readonly name = "DuplicateEventError";
  readonly ids: readonly string[];
  constructor(ids: readonly string[]) {
    super(`既にある id のイベントを追記しようとした: ${ids.join(", ")}`);
    this.ids = [...ids];
  }
}

// ---------------------------------------------------------------- validation

const KEBAB = /^[a-z][a-z0-9]*(-[a-z0-9]+)*$/;
const SNAKE = /^[a-z][a-z0-9]*(_[a-z0-9]+)*$/;
const ISO_UTC = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,3}))?Z$/;

/**
 * The offending value as JSON. Values JSON cannot hold (a BigInt, a cycle)
 * still have to end up in the problem list rather than throw, so they fall
 * back to a plain rendering.
 */
function asJson(value: unknown): string {
  if (value === undefined) return "undefined";
  try {
    const text = JSON.stringify(value);
    return text === undefined ? "undefined" : text;
  } catch {
    return typeof value === "bigint" ? `${value}n` : plainText(value);
  }
}

function isIsoUtc(value: unknown): boolean {
  if (typeof value !== "string") return false;
  const m = ISO_UTC.exec(value);
  if (!m) return false;
  const [month, day, hour, minute, second] = [m[2], m[3], m[4], m[5], m[6]].map(Number) as [
    number,
    number,
    number,
    number,
    number,
  ];
  const fraction = m[7] ?? "";
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (minute > 59 || second > 59) return false;
  if (hour === 24) return minute === 0 && second === 0 && /^0*$/.test(fraction);
  return hour <= 23;
}

function isPlainObject(value: object): boolean {
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** Equality after a JSON round trip: plain data only, key order ignored. */
function jsonEqual(a: unknown, b: unknown): boolean {
  if (typeof a !== "object" || a === null || typeof b !== "object" || b === null) {
    return a === b;
  }
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!jsonEqual(a[i], b[i])) return false;
    return true;
  }
  if (!isPlainObject(a) || !isPlainObject(b)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  const rb = b as Record<string, unknown>;
  const ra = a as Record<string, unknown>;
  for (const k of ka) {
    if (!Object.prototype.hasOwnProperty.call(b, k) || !jsonEqual(ra[k], rb[k])) return false;
  }
  return true;
}

function payloadProblem(record: Record<string, unknown>): string | null {
  if (!Object.prototype.hasOwnProperty.call(record, "payload")) return "payload が無い";
  const payload = record["payload"];
  let text: string | undefined;
  try {
    text = JSON.stringify(payload);
  } catch (e) {
    return `payload が JSON にできない: ${failureMessage(e)}`;
  }
  if (text === undefined) return "payload が JSON にできない（undefined になる）";
  if (!jsonEqual(payload, JSON.parse(text))) {
    return "payload が JSON の往復で変わる（Date / NaN / undefined / Map などが入っている）";
  }
  return null;
}

/** Every problem of one record, in rule order; empty when the record is sound. */
export function validateEvent(record: unknown): string[] {
  const r: Record<string, unknown> =
    typeof record === "object" && record !== null ? (record as Record<string, unknown>) : {};
  const problems: string[] = [];
  const check = (ok: boolean, words: string, value: unknown): void => {
    if (!ok) problems.push(words + asJson(value));
  };
  check(isUuidV7(r["id"]), "id が uuid v7 でない: ", r["id"]);
  check(isUuidV7(r["workId"]), "workId が uuid v7 でない: ", r["workId"]);
  check(typeof r["context"] === "string" && KEBAB.test(r["context"]), "context が kebab-case でない: ", r["context"]);
  check(typeof r["type"] === "string" && SNAKE.test(r["type"]), "type が snake_case でない: ", r["type"]);
  const version = r["schemaVersion"];
  check(
    typeof version === "number" && Number.isInteger(version) && version >= 1,
    "schemaVersion が 1 以上の整数でない: ",
    version,
  );
  check(isIsoUtc(r["at"]), "at が ISO 8601 UTC でない: ", r["at"]);
  if (Object.prototype.hasOwnProperty.call(r, "causationId")) {
    check(isUuidV7(r["causationId"]), "causationId が uuid v7 でない: ", r["causationId"]);
  }
  check(isActor(r["actor"]), "actor が user / ai(model) でない: ", r["actor"]);
  const payload = payloadProblem(r);
  if (payload !== null) problems.push(payload);
  return problems;
}

/** Refuses the whole batch with every problem, each prefixed by its position. */
export function validateBatch(records: readonly unknown[]): void {
  const problems: string[] = [];
  const seen = new Set<unknown>();
  records.forEach((record, i) => {
    for (const p of validateEvent(record)) problems.push(`[${i}] ${p}`);
    const id = typeof record === "object" && record !== null ? (record as Record<string, unknown>)["id"] : undefined;
    if (seen.has(id)) problems.push(`[${i}] 同じバッチに id が2回ある: ${plainText(id)}`);
    seen.add(id);
  });
  if (problems.length > 0) throw new InvalidEventError(problems);
}
