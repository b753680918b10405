#include "bridge/page_script.hpp"

namespace tavrin::bridge {

std::string_view page_script() {
    return R"js((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavrin;
  if (!handler || window.__TAVRIN__) return;
  let nextId = 1;
  const channels = new Map();

  // The engine's own Base64 when it has one: several times faster than the loops below.
  const toBase64 = (bytes) => {
    if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const fromBase64 = (b64) => {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(b64);
    const text = atob(b64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  };
  const encode = (v) => {
    if (v instanceof Uint8Array) return { $bytes: toBase64(v) };
    if (v instanceof ArrayBuffer) return { $bytes: toBase64(new Uint8Array(v)) };
    if (ArrayBuffer.isView(v)) return { $bytes: toBase64(new Uint8Array(v.buffer, v.byteOffset, v.byteLength)) };
    if (Array.isArray(v)) return v.map(encode);
    if (v && typeof v === 'object') {
      if (typeof v.toJSON === 'function') return v.toJSON();
      const out = {};
      for (const key of Object.keys(v)) if (v[key] !== undefined) out[key] = encode(v[key]);
      return out;
    }
    return v;
  };
  const decode = (v) => {
    if (Array.isArray(v)) return v.map(decode);
    if (v && typeof v === 'object') {
      const keys = Object.keys(v);
      if (keys.length === 1 && keys[0] === '$bytes' && typeof v.$bytes === 'string') return fromBase64(v.$bytes);
      for (const key of keys) v[key] = decode(v[key]);
    }
    return v;
  };

  async function invoke(cmd, args) {
    const message = JSON.stringify({ id: nextId++, cmd: String(cmd), args: encode(args === undefined ? {} : args) });
    let reply;
    try {
      reply = await handler.postMessage(message);
    } catch (e) {
      throw e instanceof Error ? e.message : String(e);
    }
    return decode(JSON.parse(reply));
  }

  function channel(onMessage) {
    const id = nextId++;
    channels.set(id, onMessage);
    return { id, close() { channels.delete(id); }, toJSON() { return { $channel: id }; } };
  }

  function deliver(id, message) {
    const onMessage = channels.get(id);
    if (onMessage) onMessage(decode(message));
  }

  Object.defineProperty(window, '__TAVRIN__', {
    value: Object.freeze({ invoke, channel, __deliver: deliver }),
    writable: false,
    configurable: false,
  });

  // The window has no native frame: elements marked as drag regions move it.
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-tavrin-drag-region')) return;
    event.preventDefault();
    const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    invoke(command).catch(() => {});
  });
})();)js";
}

std::string channel_delivery(std::uint64_t channel_id, const json& message) {
    return "window.__TAVRIN__&&window.__TAVRIN__.__deliver(" + std::to_string(channel_id) + "," +
           message.dump(-1, ' ', false, json::error_handler_t::replace) + ");";
}

}  // namespace tavrin::bridge
