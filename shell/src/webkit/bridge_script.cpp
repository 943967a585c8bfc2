#include "bridge_script.hpp"

namespace shell::webkit {

namespace {

// Messages and answers travel as JSON text: the page's own JSON.stringify keeps the order of
// an object's members, and the native side hands its answer over without building a value.
// The engine rejects with an Error; pages get the plain error text.
constexpr std::string_view script_before_token = R"js((() => {
  const channel = window.webkit.messageHandlers.corvane;
  // Which document sends: a message still on its way when a new page has replaced this one
  // must not pass for the new page's.
  const page = String(location.href);
  const NativePromise = Promise;
  const token = ")js";

constexpr std::string_view script_after_token = R"js(";
  const callbacks = new Map();
  let nextCallback = 1;
  const bytesOf = (value) => {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) {
      return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    }
    return null;
  };
  const errorText = (error) => (error instanceof Error ? error.message : String(error));
  const invoke = (command, args = {}) => {
    let message;
    try {
      const bytes = bytesOf(args);
      message = JSON.stringify(
        bytes
          ? { token, page, command: String(command), bytes: Array.from(bytes) }
          : { token, page, command: String(command), args },
      );
    } catch (error) {
      return NativePromise.reject(errorText(error));
    }
    return channel.postMessage(message).then(
      (reply) => JSON.parse(reply),
      (error) => NativePromise.reject(errorText(error)),
    );
  };
  const registerCallback = (fn) => {
    const id = nextCallback++;
    callbacks.set(id, fn);
    return id;
  };
  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };
  const runCallback = (id, value) => {
    const fn = callbacks.get(id);
    if (fn) fn(value);
  };
  Object.defineProperty(window, '__CORVANE__', {
    value: Object.freeze({ invoke, registerCallback, unregisterCallback, runCallback }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)js";

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string script(script_before_token);
  script += token;
  script += script_after_token;
  return script;
}

}  // namespace shell::webkit
