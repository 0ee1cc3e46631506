// The relay between the page's bridge (bridge.js) and the shell's message
// handler. The shell injects it, in the handler's own script world, into the
// app's top-level page only: frames and foreign pages get neither this relay
// nor any way to reach the handler. It passes texts both ways unchanged; the
// bridge checks the calls and reads the answers.
//
// The shell sends every answer, a success too, as the reply's error message,
// which WebKit carries as the text it is (a returned value costs several more
// copies of a large answer on its way). An answer is told from a real failure
// by its envelope, {"ok": …} or {"err": …}.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__quillmarRelay")) return;
  Object.defineProperty(window, "__quillmarRelay", { value: true });
  const handlers = window.webkit && window.webkit.messageHandlers;
  const shell = handlers ? handlers.quillmar : undefined;
  if (!shell) return;
  const post = shell.postMessage.bind(shell);
  const doc = window.document;
  const CustomEventCtor = window.CustomEvent;
  const stringify = JSON.stringify;

  function answer(id, text) {
    doc.dispatchEvent(new CustomEventCtor("quillmar-reply", { detail: id + " " + text }));
  }

  function failed(error) {
    return stringify({ err: "the shell did not answer: " + String(error) });
  }

  // The answer's text, when the settled reply carries one.
  function answerIn(error) {
    const text = error !== null && typeof error === "object" ? error.message : undefined;
    if (typeof text !== "string") return undefined;
    return text.startsWith('{"ok":') || text.startsWith('{"err":') ? text : undefined;
  }

  doc.addEventListener("quillmar-call", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    event.preventDefault();
    const space = detail.indexOf(" ");
    const id = detail.slice(0, space);
    let reply;
    try {
      reply = post(detail.slice(space + 1));
    } catch (error) {
      answer(id, failed(error));
      return;
    }
    // A reply that resolves is none the shell sends; the bridge reports it.
    Promise.resolve(reply).then(
      () => answer(id, "null"),
      (error) => answer(id, answerIn(error) ?? failed(error)),
    );
  });
})();
