// The script every page gets before its own, embedded into the host by bridge/CMakeLists.txt
// after page_wire.js and run as the body of a function: defines window.__TAVRIN__ (invoke,
// channel) over the native post() the web process module (or page_prelude.js) provides,
// and the drag regions of the frameless window.
const post = window.__TAVRIN_NATIVE__;
if (typeof post !== 'function' || window.__TAVRIN__) return;
delete window.__TAVRIN_NATIVE__;
let nextId = 1;
const channels = new Map();

// Large byte values go beside the call's text as raw bytes, each replaced by its number;
// small ones travel inside it as Base64.
const encodeBytes = (bytes, attached) =>
  bytes.length >= WIRE.largeBytesFrom ? { $attached: attached.push(bytes) - 1 } : { $bytes: toBase64(bytes) };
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
// arrays it carries; the answer comes back as (kind, payload), the kinds of WIRE.
function invoke(cmd, args) {
  return new Promise((resolve, reject) => {
    const attached = [];
    const message = JSON.stringify({ id: nextId++, cmd: String(cmd), args: encode(args === undefined ? {} : args, attached) });
    post(message, attached, (kind, payload) => {
      try {
        if (kind === WIRE.failureAnswer) reject(payload);
        else if (kind === WIRE.bytesAnswer) resolve(payload);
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
