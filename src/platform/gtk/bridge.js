// The page's command bridge, injected by the desktop shell before any of the
// page's own scripts run. It posts each call to the shell's "quillmar"
// message handler, which answers with an envelope: {ok: value} on success,
// {err: value} on rejection. The page only ever sees the value itself.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__quillmar")) return;

  const handlers = window.webkit && window.webkit.messageHandlers;
  const shell = handlers ? handlers.quillmar : undefined;
  // Keep our own references, so that a page script replacing globals later
  // cannot change what the bridge does.
  const post = shell ? shell.postMessage.bind(shell) : undefined;
  const hasOwn = Object.prototype.hasOwnProperty;
  const PromiseCtor = Promise;
  const isView = ArrayBuffer.isView;
  const ArrayBufferCtor = ArrayBuffer;
  const Uint8ArrayCtor = Uint8Array;
  const arrayFrom = Array.from;

  // Bytes do not cross the message channel as bytes (they arrive as plain
  // objects), so raw-byte arguments travel as a list of numbers of their own.
  function message(command, args) {
    if (args instanceof ArrayBufferCtor) {
      return { command, bytes: arrayFrom(new Uint8ArrayCtor(args)) };
    }
    if (isView(args)) {
      const view = new Uint8ArrayCtor(args.buffer, args.byteOffset, args.byteLength);
      return { command, bytes: arrayFrom(view) };
    }
    return { command, args: args ?? {} };
  }

  const listeners = new Map();
  let nextChannel = 1;

  function unwrap(envelope) {
    if (envelope !== null && typeof envelope === "object") {
      if (hasOwn.call(envelope, "err")) throw envelope.err;
      if (hasOwn.call(envelope, "ok")) return envelope.ok;
    }
    throw "the shell sent an answer the bridge does not understand";
  }

  const bridge = Object.freeze({
    invoke(command, args) {
      if (!post) return PromiseCtor.reject("the shell's message handler is missing");
      let pending;
      try {
        pending = post(message(command, args));
      } catch (error) {
        return PromiseCtor.reject(String(error));
      }
      return PromiseCtor.resolve(pending).then(unwrap);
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
