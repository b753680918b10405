/*
 * Holds the page's half of the bridge as JavaScript text. invoke encodes the arguments, hands them
 * to the native post and settles a promise from the answer, while channels wait in a map until the
 * host delivers to their number. The $bytes, $attached and $channel forms written here must match
 * what the host's message and argument readers accept.
 */
#include "bridge/page_script.hpp"

namespace tavrin::bridge {

// The script has to run before the page's own: it keeps the native post in a closure and deletes
// the global, so later scripts find only the frozen __TAVRIN__ object. Run a second time, it
// returns early and leaves the existing channels alone.
std::string_view page_script() {
    // A byte array of 65536 bytes or more is pushed to the attached list and named by its index,
    // push's new length minus one; one of 65535 travels as Base64. The fallback encoder works in
    // slices of 32768 because each byte becomes a call argument. Calls and channels draw on one
    // counter, so their numbers never coincide. A drag starts only when the pressed element itself
    // has the attribute, not a parent; a second click in quick succession toggles maximize
    // instead.
    return R"js((() => {
  const post = window.__TAVRIN_NATIVE__;
  if (typeof post !== 'function' || window.__TAVRIN__) return;
  delete window.__TAVRIN_NATIVE__;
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
  // Large byte values go beside the call's text as raw bytes, each replaced by its number;
  // small ones travel inside it as Base64.
  const ATTACH_FROM = 64 * 1024;
  const encodeBytes = (bytes, attached) =>
    bytes.length >= ATTACH_FROM ? { $attached: attached.push(bytes) - 1 } : { $bytes: toBase64(bytes) };
  const encode = (v, attached) => {
    if (v instanceof Uint8Array) return encodeBytes(v, attached);
    if (v instanceof ArrayBuffer) return encodeBytes(new Uint8Array(v), attached);
    if (ArrayBuffer.isView(v)) return encodeBytes(new Uint8Array(v.buffer, v.byteOffset, v.byteLength), attached);
    if (Array.isArray(v)) return v.map((item) => encode(item, attached));
    if (v && typeof v === 'object') {
      if (typeof v.toJSON === 'function') return v.toJSON();
      const out = {};
      for (const key of Object.keys(v)) if (v[key] !== undefined) out[key] = encode(v[key], attached);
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

  // Each call goes to the host through the web process's native post(), with the byte
  // arrays it carries; the answer comes back as (kind, payload): 0 the failure text,
  // 1 JSON text, 2 the bytes themselves.
  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const attached = [];
      const message = JSON.stringify({ id: nextId++, cmd: String(cmd), args: encode(args === undefined ? {} : args, attached) });
      post(message, attached, (kind, payload) => {
        try {
          if (kind === 0) reject(payload);
          else if (kind === 2) resolve(payload);
          else resolve(decode(JSON.parse(payload)));
        } catch (e) {
          reject(String(e));
        }
      });
    });
  }

  function channel(onMessage) {
    const id = nextId++;
    channels.set(id, onMessage);
    return { id, close() { channels.delete(id); }, toJSON() { return { $channel: id }; } };
  }

  function deliver(id, text) {
    const onMessage = channels.get(id);
    if (onMessage) onMessage(decode(JSON.parse(text)));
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

// The guard makes delivery do nothing in a page where the script has not defined __TAVRIN__. A
// message for a closed channel is dropped too, since its number is gone from the map.
std::string_view delivery_function() { return "window.__TAVRIN__ && window.__TAVRIN__.__deliver(channel, text);"; }

}  // namespace tavrin::bridge
