import { describe, expect, it } from "vitest";
import {
  actorFromKey,
  actorKey,
  aiActor,
  asWorkId,
  compareByAt,
  createIdFactory,
  DuplicateEventError,
  InvalidEventError,
  isActor,
  isUuidV7,
  makeEvent,
  userActor,
  uuidV7,
  validateBatch,
  validateEvent,
} from "./events";

const ID_A = "0199f4c0-da1d-7000-8000-000001000000";
const ID_B = "0199f4c0-da1d-7abc-9def-0123456789ab";
const WORK = "0199f4c0-da1d-7111-a222-333344445555";

function sound(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: ID_A,
    workId: WORK,
    context: "lettering",
    type: "letter_placed",
    schemaVersion: 1,
    at: "2026-01-02T03:04:05.678Z",
    actor: { kind: "user" },
    payload: { page: 1 },
    ...overrides,
  };
}

function without(key: string): Record<string, unknown> {
  const r = sound();
  delete r[key];
  return r;
}

const bytes = (...b: number[]): Uint8Array => Uint8Array.from(b);
const zeros10 = new Uint8Array(10);

describe("uuidV7", () => {
  it.each([
    ["the worked example", 0x0199f4c0da1d, bytes(0, 0, 0, 0, 0, 0, 1, 0, 0, 0), "0199f4c0-da1d-7000-8000-000001000000"],
    ["time 0", 0, zeros10, "00000000-0000-7000-8000-000000000000"],
    ["the largest 48-bit time", 2 ** 48 - 1, zeros10, "ffffffff-ffff-7000-8000-000000000000"],
    ["all bits set", 0, new Uint8Array(10).fill(0xff), "00000000-0000-7fff-bfff-ffffffffffff"],
    [
      "the top nibble of the first byte is dropped",
      0,
      bytes(0xab, 0xcd, 0x12, 0x34, 1, 2, 3, 4, 5, 6),
      "00000000-0000-7bcd-9234-010203040506",
    ],
  ])("%s", (_name, ms, b, expected) => {
    expect(uuidV7(ms, b)).toBe(expected);
    expect(isUuidV7(uuidV7(ms, b))).toBe(true);
  });

  it("ignores bytes past the tenth", () => {
    const sixteen = Uint8Array.from({ length: 16 }, (_, i) => i * 17);
    expect(uuidV7(12345, sixteen)).toBe(uuidV7(12345, sixteen.slice(0, 10)));
  });

  it.each([2 ** 48, -1, 1.5, Number.NaN, Number.POSITIVE_INFINITY])("refuses the time %s", (ms) => {
    expect(() => uuidV7(ms, zeros10)).toThrow(RangeError);
    expect(() => uuidV7(ms, zeros10)).toThrow(`uuid v7 の時刻が 48 bit に収まらない: ${ms}`);
  });

  it("refuses fewer than ten bytes and names how many came", () => {
    expect(() => uuidV7(0, new Uint8Array(9))).toThrow(
      new RangeError("uuid v7 に必要な乱数は 10 バイト（渡されたのは 9）"),
    );
  });

  it("always sets variant digit 8, 9, a or b", () => {
    for (let b2 = 0; b2 < 256; b2++) {
      const id = uuidV7(1, bytes(0, 0, b2, 0, 0, 0, 0, 0, 0, 0));
      expect("89ab").toContain(id[19]);
    }
  });
});

describe("createIdFactory", () => {
  it("mints ids from the clock and ten random bytes, and times in the 24-character form", () => {
    const asked: number[] = [];
    const factory = createIdFactory({
      nowMs: () => 0x0199f4c0da1d,
      randomBytes: (n) => {
        asked.push(n);
        return bytes(0, 0, 0, 0, 0, 0, 1, 0, 0, 0);
      },
    });
    expect(factory.newId()).toBe("0199f4c0-da1d-7000-8000-000001000000");
    expect(asked).toEqual([10]);
    expect(factory.now()).toBe(new Date(0x0199f4c0da1d).toISOString());
    expect(factory.now()).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it("uses the secure random source by default, fresh on every id", () => {
    const factory = createIdFactory({ nowMs: () => 1 });
    const a = factory.newId();
    const b = factory.newId();
    expect(isUuidV7(a) && isUuidV7(b)).toBe(true);
    expect(a).not.toBe(b);
  });
});

describe("actors", () => {
  it("keys and rebuilds actors", () => {
    expect(actorKey(userActor)).toBe("user");
    expect(actorKey(aiActor("codex"))).toBe("ai:codex");
    expect(actorFromKey("user")).toBe(userActor);
    expect(actorFromKey("ai:codex")).toEqual({ kind: "ai", model: "codex" });
  });

  it.each([
    [{ kind: "user" }, true],
    [{ kind: "user", model: "x" }, true],
    [{ kind: "ai", model: "codex" }, true],
    [{ kind: "ai", model: "" }, false],
    [{ kind: "ai" }, false],
    [{ kind: "ai", model: 3 }, false],
    [{ kind: "robot" }, false],
    [null, false],
    [undefined, false],
    ["user", false],
  ])("isActor(%j) is %s", (value, expected) => {
    expect(isActor(value)).toBe(expected);
  });
});

describe("makeEvent", () => {
  const factory = { newId: () => ID_A, now: () => "2026-01-02T03:04:05.678Z" };
  const fields = { workId: WORK, context: "lettering", type: "letter_placed", actor: userActor, payload: { a: 1 } };

  it("writes the keys in order and leaves an empty cause out", () => {
    for (const causationId of [undefined, "", null]) {
      const e = makeEvent(factory, { ...fields, causationId });
      expect(Object.keys(e)).toEqual(["id", "workId", "context", "type", "schemaVersion", "at", "actor", "payload"]);
      expect(e.schemaVersion).toBe(1);
      expect(e.payload).toBe(fields.payload);
      expect(validateEvent(e)).toEqual([]);
    }
  });

  it("puts a given cause last", () => {
    const e = makeEvent(factory, { ...fields, causationId: ID_B });
    expect(Object.keys(e).at(-1)).toBe("causationId");
    expect(e.causationId).toBe(ID_B);
  });
});

describe("compareByAt", () => {
  it("compares the texts, so an at without fraction sorts after the same second with one", () => {
    const a = { at: "2026-01-02T03:04:05Z" };
    const b = { at: "2026-01-02T03:04:05.999Z" };
    expect(compareByAt(a, b)).toBe(1);
    expect(compareByAt(b, a)).toBe(-1);
    expect(compareByAt(a, { ...a })).toBe(0);
  });
});

describe("id guards", () => {
  it("pass a uuid v7 and throw a type error naming the kind otherwise", () => {
    expect(asWorkId(WORK)).toBe(WORK);
    expect(() => asWorkId(WORK.toUpperCase())).toThrow(
      new TypeError(`work の id が uuid v7 ではない: ${WORK.toUpperCase()}`),
    );
    expect(() => asWorkId(Object.create(null))).toThrow(TypeError);
  });
});

describe("validateEvent", () => {
  it("accepts a sound record", () => {
    expect(validateEvent(sound())).toEqual([]);
  });

  it.each([
    // id and workId
    ["upper-case id", { id: ID_A.toUpperCase() }, [`id が uuid v7 でない: "${ID_A.toUpperCase()}"`]],
    [
      "v4 id",
      { id: "0199f4c0-da1d-4000-8000-000001000000" },
      ['id が uuid v7 でない: "0199f4c0-da1d-4000-8000-000001000000"'],
    ],
    [
      "bad variant",
      { id: "0199f4c0-da1d-7000-c000-000001000000" },
      ['id が uuid v7 でない: "0199f4c0-da1d-7000-c000-000001000000"'],
    ],
    ["numeric workId", { workId: 7 }, ["workId が uuid v7 でない: 7"]],
    // context and type
    ["context press-2", { context: "press-2" }, []],
    ["context Art", { context: "Art" }, ['context が kebab-case でない: "Art"']],
    ["context check_x", { context: "check_x" }, ['context が kebab-case でない: "check_x"']],
    ["context null", { context: null }, ["context が kebab-case でない: null"]],
    ["context true", { context: true }, ["context が kebab-case でない: true"]],
    ["context 3", { context: 3 }, ["context が kebab-case でない: 3"]],
    ["type art_refused", { type: "art_refused" }, []],
    ["type art-refused", { type: "art-refused" }, ['type が snake_case でない: "art-refused"']],
    // schemaVersion
    ["schemaVersion 2", { schemaVersion: 2 }, []],
    ["schemaVersion 0", { schemaVersion: 0 }, ["schemaVersion が 1 以上の整数でない: 0"]],
    ["schemaVersion 1.5", { schemaVersion: 1.5 }, ["schemaVersion が 1 以上の整数でない: 1.5"]],
    ['schemaVersion "1"', { schemaVersion: "1" }, ['schemaVersion が 1 以上の整数でない: "1"']],
    // at
    ["at without fraction", { at: "2026-01-02T03:04:05Z" }, []],
    ["at with one fraction digit", { at: "2026-01-02T03:04:05.6Z" }, []],
    ["at on February 30", { at: "2026-02-30T03:04:05.000Z" }, []],
    ["at 24:00:00", { at: "2026-01-02T24:00:00Z" }, []],
    ["at 24:00:00.000", { at: "2026-01-02T24:00:00.000Z" }, []],
    ["at in year 0000", { at: "0000-01-01T00:00:00.000Z" }, []],
    [
      "at with an offset",
      { at: "2026-01-02T03:04:05.678+09:00" },
      ['at が ISO 8601 UTC でない: "2026-01-02T03:04:05.678+09:00"'],
    ],
    [
      "at with a lower-case z",
      { at: "2026-01-02T03:04:05.678z" },
      ['at が ISO 8601 UTC でない: "2026-01-02T03:04:05.678z"'],
    ],
    [
      "at with four fraction digits",
      { at: "2026-01-02T03:04:05.6789Z" },
      ['at が ISO 8601 UTC でない: "2026-01-02T03:04:05.6789Z"'],
    ],
    ["at month 13", { at: "2026-13-02T03:04:05Z" }, ['at が ISO 8601 UTC でない: "2026-13-02T03:04:05Z"']],
    ["at day 00", { at: "2026-01-00T03:04:05Z" }, ['at が ISO 8601 UTC でない: "2026-01-00T03:04:05Z"']],
    ["at day 32", { at: "2026-01-32T03:04:05Z" }, ['at が ISO 8601 UTC でない: "2026-01-32T03:04:05Z"']],
    ["at minute 60", { at: "2026-01-02T03:60:05Z" }, ['at が ISO 8601 UTC でない: "2026-01-02T03:60:05Z"']],
    ["at second 60", { at: "2026-01-02T03:04:60Z" }, ['at が ISO 8601 UTC でない: "2026-01-02T03:04:60Z"']],
    ["at 24:00:01", { at: "2026-01-02T24:00:01Z" }, ['at が ISO 8601 UTC でない: "2026-01-02T24:00:01Z"']],
    ["at 24:00:00.001", { at: "2026-01-02T24:00:00.001Z" }, ['at が ISO 8601 UTC でない: "2026-01-02T24:00:00.001Z"']],
    // causationId
    ["a sound cause", { causationId: ID_B }, []],
    ["cause null", { causationId: null }, ["causationId が uuid v7 でない: null"]],
    ["cause present but undefined", { causationId: undefined }, ["causationId が uuid v7 でない: undefined"]],
    ["cause empty", { causationId: "" }, ['causationId が uuid v7 でない: ""']],
    // actor
    [
      "ai with an empty model",
      { actor: { kind: "ai", model: "" } },
      ['actor が user / ai(model) でない: {"kind":"ai","model":""}'],
    ],
    ["user with a model", { actor: { kind: "user", model: "x" } }, []],
    // payload
    ["payload null", { payload: null }, []],
    ["payload a function", { payload: () => 1 }, ["payload が JSON にできない（undefined になる）"]],
    ["payload undefined under its key", { payload: undefined }, ["payload が JSON にできない（undefined になる）"]],
    [
      "payload NaN",
      { payload: { x: Number.NaN } },
      ["payload が JSON の往復で変わる（Date / NaN / undefined / Map などが入っている）"],
    ],
    [
      "payload an undefined member",
      { payload: { x: undefined } },
      ["payload が JSON の往復で変わる（Date / NaN / undefined / Map などが入っている）"],
    ],
    [
      "payload an undefined element",
      { payload: [1, undefined] },
      ["payload が JSON の往復で変わる（Date / NaN / undefined / Map などが入っている）"],
    ],
    [
      "payload a Date",
      { payload: { when: new Date(0) } },
      ["payload が JSON の往復で変わる（Date / NaN / undefined / Map などが入っている）"],
    ],
    [
      "payload a Map",
      { payload: new Map() },
      ["payload が JSON の往復で変わる（Date / NaN / undefined / Map などが入っている）"],
    ],
    ["payload nested plain data", { payload: { b: [1, "x", null, { c: true }], a: -2.5 } }, []],
  ])("%s", (_name, overrides, expected) => {
    expect(validateEvent(sound(overrides))).toEqual(expected);
  });

  it("writes an absent field as undefined and reports a missing payload once", () => {
    expect(validateEvent(without("context"))).toEqual(["context が kebab-case でない: undefined"]);
    expect(validateEvent(without("payload"))).toEqual(["payload が無い"]);
  });

  it("lists a cyclic payload as a writing problem", () => {
    const cyclic: Record<string, unknown> = {};
    cyclic["self"] = cyclic;
    const problems = validateEvent(sound({ payload: cyclic }));
    expect(problems).toHaveLength(1);
    expect(problems[0]).toMatch(/^payload が JSON にできない: ./);
  });

  // Values JSON cannot hold must land in the list, never escape as an exception.
  it.each([
    ["a BigInt id", { id: 10n }, ["id が uuid v7 でない: 10n"]],
    ["a BigInt payload", { payload: { n: 1n } }, [expect.stringMatching(/^payload が JSON にできない: ./)]],
    [
      "a cyclic actor",
      {
        actor: (() => {
          const a: Record<string, unknown> = { kind: "ai" };
          a["model"] = a;
          return a;
        })(),
      },
      ["actor が user / ai(model) でない: [object Object]"],
    ],
    ["a symbol type", { type: Symbol("t") }, ["type が snake_case でない: undefined"]],
  ])("lists %s as a problem", (_name, overrides, expected) => {
    expect(() => validateEvent(sound(overrides))).not.toThrow();
    expect(validateEvent(sound(overrides))).toEqual(expected);
  });

  it("runs every rule in order and gives at most one payload problem", () => {
    const broken = {
      id: "x",
      workId: "y",
      context: "A",
      type: "B",
      schemaVersion: 0,
      at: "z",
      causationId: null,
      actor: null,
    };
    expect(validateEvent(broken)).toEqual([
      'id が uuid v7 でない: "x"',
      'workId が uuid v7 でない: "y"',
      'context が kebab-case でない: "A"',
      'type が snake_case でない: "B"',
      "schemaVersion が 1 以上の整数でない: 0",
      'at が ISO 8601 UTC でない: "z"',
      "causationId が uuid v7 でない: null",
      "actor が user / ai(model) でない: null",
      "payload が無い",
    ]);
  });

  it("treats a record that is not an object as having no fields", () => {
    expect(validateEvent(null)).toHaveLength(8);
  });
});

describe("validateBatch", () => {
  it("passes an empty batch and a sound one", () => {
    expect(() => validateBatch([])).not.toThrow();
    expect(() => validateBatch([sound(), sound({ id: ID_B })])).not.toThrow();
  });

  it("reports a repeated id once, at the later position", () => {
    const batch = [sound(), sound({ id: ID_B }), sound()];
    expect(() => validateBatch(batch)).toThrow(InvalidEventError);
    try {
      validateBatch(batch);
    } catch (e) {
      expect((e as InvalidEventError).problems).toEqual([`[2] 同じバッチに id が2回ある: ${ID_A}`]);
    }
  });

  it("groups problems by record in rule order, the repeat last, and counts missing ids as one value", () => {
    const batch = [without("id"), sound({ context: "X", payload: undefined }), without("id")];
    let caught: unknown;
    try {
      validateBatch(batch);
    } catch (e) {
      caught = e;
    }
    expect(caught).toBeInstanceOf(InvalidEventError);
    const error = caught as InvalidEventError;
    expect(error.name).toBe("InvalidEventError");
    expect(error.problems).toEqual([
      "[0] id が uuid v7 でない: undefined",
      '[1] context が kebab-case でない: "X"',
      "[1] payload が JSON にできない（undefined になる）",
      "[2] id が uuid v7 でない: undefined",
      "[2] 同じバッチに id が2回ある: undefined",
    ]);
    expect(error.message).toBe(`イベントの外枠が壊れている:\n  ${error.problems.join("\n  ")}`);
  });

  it("never throws anything but its own error for unwritable values", () => {
    const batch = [sound({ id: 1n }), sound({ id: 1n })];
    expect(() => validateBatch(batch)).toThrow(InvalidEventError);
  });
});

describe("DuplicateEventError", () => {
  it("lists the ids in its message", () => {
    const e = new DuplicateEventError(["b", "a"]);
    expect(e.name).toBe("DuplicateEventError");
    expect(e.ids).toEqual(["b", "a"]);
    expect(e.message).toBe("既にある id のイベントを追記しようとした: b, a");
    expect(e).toBeInstanceOf(Error);
  });
});
