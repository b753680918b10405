// What crosses the bridge, as both page scripts (page_script.js, page_prelude.js) and the
// host know it: the head of each of them. The host's constants are generated from the
// numbers in WIRE (bridge/CMakeLists.txt writes bridge/wire.hpp), so they are changed here
// only; each one stays on a line of its own, `name: <number or product of numbers>,`.
const WIRE = Object.freeze({
  // An answer's kind: the failure text, JSON text, the bytes themselves.
  failureAnswer: 0,
  jsonAnswer: 1,
  bytesAnswer: 2,
  // The most byte arrays one call carries beside its text, and their most bytes in all.
  maxAttachedArrays: 16,
  maxAttachedBytes: 256 * 1024 * 1024,
  // Byte values from this size on travel beside the text, both ways, rather than inside it
  // as Base64.
  largeBytesFrom: 64 * 1024,
});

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
