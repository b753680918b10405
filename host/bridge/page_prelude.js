// The prelude of web views without a web process module of ours (WebView2), embedded into
// the host by bridge/CMakeLists.txt after page_wire.js (WIRE, toBase64, fromBase64) and run
// as the body of a function of `appOrigin`. It gives
// page_script() its native post(message, attached, answer) over chrome.webview's messages, in
// the forms of bridge/page_envelope.hpp, in the top frame of a document on the app origin only.
const webview = window.chrome && window.chrome.webview;
if (!webview || window !== window.top || location.origin !== appOrigin) return;
const random = new Uint8Array(16);
crypto.getRandomValues(random);
const token = Array.from(random, (b) => b.toString(16).padStart(2, '0')).join('');
const waiting = new Map();
let nextSeq = 1;

window.__TAVRIN_NATIVE__ = (message, attached, answer) => {
  if (!Array.isArray(attached) || attached.length > WIRE.maxAttachedArrays || !attached.every((a) => a instanceof Uint8Array)) {
    answer(WIRE.failureAnswer, 'invalid bridge message: attached bytes');
    return;
  }
  const seq = nextSeq++;
  waiting.set(seq, answer);
  webview.postMessage(JSON.stringify({ doc: token, seq, call: String(message), attached: attached.map(toBase64) }));
};

// "<token> a <seq> <kind> <payload>" or "<token> c <channel> <json>"; anything else, or
// another document's token, is not for this page.
const answerForm = /^a (\d+) (\d) /;
const answerKinds = [WIRE.failureAnswer, WIRE.jsonAnswer, WIRE.bytesAnswer];
const channelForm = /^c (\d+) /;
webview.addEventListener('message', (event) => {
  const data = event.data;
  if (typeof data !== 'string' || !data.startsWith(token + ' ')) return;
  const rest = data.slice(token.length + 1);
  let m = answerForm.exec(rest);
  if (m && answerKinds.includes(Number(m[2]))) {
    const seq = Number(m[1]);
    const answer = waiting.get(seq);
    if (!answer) return;
    waiting.delete(seq);
    const kind = Number(m[2]);
    const payload = rest.slice(m[0].length);
    if (kind === WIRE.bytesAnswer) {
      let bytes;
      try { bytes = fromBase64(payload); } catch (e) { answer(WIRE.failureAnswer, 'invalid answer: ' + String(e)); return; }
      answer(WIRE.bytesAnswer, bytes);
    } else answer(kind, payload);
    return;
  }
  m = channelForm.exec(rest);
  if (m && window.__TAVRIN__) window.__TAVRIN__.__deliver(Number(m[1]), rest.slice(m[0].length));
});

// Large byte answers come in a shared buffer of their own, with {doc, seq, length}: the
// bytes are copied out and the page's side released at once.
webview.addEventListener('sharedbufferreceived', (event) => {
  const about = event.additionalData;
  const buffer = event.getBuffer();
  const answer = about && about.doc === token ? waiting.get(about.seq) : undefined;
  if (answer && Number.isSafeInteger(about.length) && about.length >= 0 && about.length <= buffer.byteLength) {
    waiting.delete(about.seq);
    answer(WIRE.bytesAnswer, new Uint8Array(buffer, 0, about.length).slice());
  }
  webview.releaseBuffer(buffer);
});

// Files dropped on the window are the host's, as on Linux: the page never sees the drop, and
// the host takes the paths from the runtime's file objects.
const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
window.addEventListener('dragover', (event) => {
  if (carriesFiles(event)) event.preventDefault();
}, true);
window.addEventListener('drop', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  event.stopPropagation();
  const files = event.dataTransfer.files;
  if (files.length && typeof webview.postMessageWithAdditionalObjects === 'function')
    webview.postMessageWithAdditionalObjects(JSON.stringify({ doc: token, drop: { x: event.clientX, y: event.clientY } }), files);
}, true);
