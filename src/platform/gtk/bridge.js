// The page's command bridge, injected by the desktop shell into the app's own
// top-level page before any of the page's scripts run.
//
// The shell's message handler lives in a script world of its own, which no
// frame and no script of the page can reach; only its relay (bridge_relay.js,
// injected into that world of the top-level page alone) can post to it. This
// bridge hands each call to the relay through the document it shares with it,
// as text: the call as JSON text (raw bytes as Base64), checked here first so
// that nothing the shell cannot read ever leaves the page. The shell answers
// with the JSON text of an envelope, {"ok": value} or {"err": value}, parsed
// here, so the page sees every object with its keys in the order written.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__quillmar")) return;

  // How deeply arguments may nest, and how large they may be (raw bytes, or
  // the JSON text's length). The shell refuses anything beyond these too.
  const MAX_DEPTH = 256;
  const MAX_SIZE = 32 * 1024 * 1024;

  // Our own references, so that a page script replacing globals later cannot
  // change what the bridge does.
  const doc = window.document;
  const CustomEventCtor = window.CustomEvent;
  const hasOwn = Object.prototype.hasOwnProperty;
  const objectKeys = Object.keys;
  const isArray = Array.isArray;
  const PromiseCtor = Promise;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const ArrayBufferCtor = ArrayBuffer;
  const Uint8ArrayCtor = Uint8Array;
  const toBase64 = Uint8Array.prototype.toBase64;
  const fromCharCode = String.fromCharCode;
  const encode = window.btoa;
  const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

  const CALL_EVENT = "quillmar-call";
  const REPLY_EVENT = "quillmar-reply";

  function mib(size) {
    return (size / (1024 * 1024)).toFixed(1) + " MiB";
  }

  function base64(bytes) {
    if (toBase64) return toBase64.call(bytes);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return encode(text);
  }

  function describeSurrogate(text) {
    const unit = text.charCodeAt(text.search(loneSurrogate));
    return "U+" + unit.toString(16).toUpperCase();
  }

  // The first thing in `args` that JSON cannot carry faithfully, as a text
  // naming where it is; nothing when all is well. Walks with its own stack, so
  // any depth is examined without running out of stack.
  function unsendable(args) {
    const onPath = new Map(); // objects on the way down to the current one
    const stack = [{ value: args, path: "args", depth: 0 }];
    while (stack.length > 0) {
      const item = stack.pop();
      if (item.leave) {
        onPath.delete(item.leave);
        continue;
      }
      const { value, path, depth } = item;
      switch (typeof value) {
        case "function":
          return path + " is a function";
        case "symbol":
          return path + " is a Symbol";
        case "bigint":
          return path + " is a BigInt";
        case "string":
          if (loneSurrogate.test(value)) {
            return path + " holds a lone surrogate (" + describeSurrogate(value) + "), which is not text";
          }
          continue;
        case "object":
          break;
        default:
          continue;
      }
      if (value === null) continue;
      if (onPath.has(value)) return path + " refers back to " + onPath.get(value) + " (a cycle)";
      if (depth >= MAX_DEPTH) return path + " nests deeper than " + MAX_DEPTH + " levels";
      onPath.set(value, path);
      stack.push({ leave: value });
      if (isArray(value)) {
        for (let i = value.length - 1; i >= 0; i--) {
          stack.push({ value: value[i], path: path + "[" + i + "]", depth: depth + 1 });
        }
        continue;
      }
      const keys = objectKeys(value);
      for (let i = keys.length - 1; i >= 0; i--) {
        const key = keys[i];
        const inner = path + "." + key;
        if (loneSurrogate.test(key)) {
          return "a key in " + path + " holds a lone surrogate (" + describeSurrogate(key) + "), which is not text";
        }
        // JSON leaves out properties whose value is undefined, as the page expects.
        if (value[key] !== undefined) stack.push({ value: value[key], path: inner, depth: depth + 1 });
      }
    }
    return undefined;
  }

  // The call as the text the shell reads, or the reason it cannot be sent.
  function message(command, args) {
    if (typeof command !== "string") return { problem: "the command name is not a text" };
    let bytes;
    if (args instanceof ArrayBufferCtor) bytes = new Uint8ArrayCtor(args);
    else if (isView(args)) bytes = new Uint8ArrayCtor(args.buffer, args.byteOffset, args.byteLength);
    if (bytes) {
      if (bytes.length > MAX_SIZE) {
        return { problem: "the raw bytes are " + mib(bytes.length) + "; at most " + mib(MAX_SIZE) + " can be sent" };
      }
      return { text: stringify({ command, bytes: base64(bytes) }) };
    }
    const value = args === undefined || args === null ? {} : args;
    const problem = unsendable(value);
    if (problem) return { problem };
    let text;
    try {
      text = stringify({ command, args: value });
    } catch (error) {
      return { problem: String(error) };
    }
    if (text.length > MAX_SIZE) {
      return { problem: "the arguments are " + mib(text.length) + " as JSON; at most " + mib(MAX_SIZE) + " can be sent" };
    }
    return { text };
  }

  const pending = new Map();
  let nextCall = 1;

  function unwrap(text) {
    let envelope;
    try {
      envelope = parse(text);
    } catch {
      envelope = undefined;
    }
    if (envelope !== null && typeof envelope === "object") {
      if (hasOwn.call(envelope, "err")) return { err: envelope.err };
      if (hasOwn.call(envelope, "ok")) return { ok: envelope.ok };
    }
    return { err: "the shell sent an answer the bridge does not understand" };
  }

  doc.addEventListener(REPLY_EVENT, (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const space = detail.indexOf(" ");
    const id = Number(detail.slice(0, space));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const answer = unwrap(detail.slice(space + 1));
    if (hasOwn.call(answer, "err")) call.reject(answer.err);
    else call.resolve(answer.ok);
  });

  const listeners = new Map();
  let nextChannel = 1;

  const bridge = Object.freeze({
    invoke(command, args) {
      const { text, problem } = message(command, args);
      if (problem !== undefined) return PromiseCtor.reject("cannot send `" + String(command) + "`: " + problem);
      const id = nextCall++;
      return new PromiseCtor((resolve, reject) => {
        pending.set(id, { resolve, reject });
        // The relay takes the call by cancelling the event; no relay, no shell.
        const taken = !doc.dispatchEvent(new CustomEventCtor(CALL_EVENT, { detail: id + " " + text, cancelable: true }));
        if (!taken && pending.delete(id)) reject("the shell's message handler is missing");
      });
    },
    channel(listener) {
      const id = nextChannel++;
      listeners.set(id, listener);
      return id;
    },
    unchannel(id) {
      listeners.delete(id);
    },
    __emit(id, index, message) {
      const listener = listeners.get(id);
      if (listener) listener(message, index);
    },
  });

  Object.defineProperty(window, "__quillmar", {
    value: bridge,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
