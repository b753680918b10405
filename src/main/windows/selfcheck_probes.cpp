/*
 * Holds two scripts as string literals: one tries out the web view from the top document, the
 * other is the worker that two of its probes start. The page script asks the host for a phase and
 * a value, runs that phase's probes one after another and sends the results back together. The
 * worker does not use the bridge: it fetches a path from the host and posts one message, from
 * which one probe reads the fetch's outcome and the other whether eval was blocked.
 */
#include "selfcheck_probes.hpp"

namespace tavrin::selfcheck {

// The view points at a literal, so it stays valid for the whole run of the program. In the script
// a probe fails by throwing or by taking over 10 seconds, and either becomes a result with ok
// false, so the probes after it still run. The frame probe settles by itself after 3 seconds, well
// within that limit, and like the shared-buffer probe it puts what it found in the detail instead
// of failing on it. An error outside the probes is reported as phase 0 with one failed result.
std::string_view page_probes() {
    // The worker's path is spliced in as an ordinary literal between raw ones, because the
    // compiler joins literals but not string_view constants; it has to stay equal to worker_path.
    // The large echo fills byte i with i % 251, so index 1000 must come back as 247. The
    // database's store is created only when the database is new: if the profile lost it, phase 2
    // opens an empty one, reads undefined and fails the comparison with the host's value.
    return R"js((() => {
  if (window !== window.top) return;
  const bridge = () => window.__TAVRIN__;
  const within = (ms, promise) =>
    Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('no answer in ' + ms + ' ms')), ms))]);
  const results = [];
  const probe = async (name, run) => {
    try {
      const detail = await within(10000, Promise.resolve().then(run));
      results.push({ name, ok: true, detail: String(detail) });
    } catch (e) {
      results.push({ name, ok: false, detail: String(e && e.message ? e.message : e) });
    }
  };
  const idb = (mode, value) =>
    new Promise((resolve, reject) => {
      const open = indexedDB.open('tavrin-selfcheck', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('kept');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('kept', mode);
        const store = tx.objectStore('kept');
        const request = mode === 'readwrite' ? store.put(value, 'value') : store.get('value');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      };
    });

  const run = async () => {
    if (!bridge()) {
      results.push({ name: 'bridge object', ok: false, detail: 'window.__TAVRIN__ is missing' });
    }
    const { phase, value } = bridge() ? await bridge().invoke('selfcheck|phase') : { phase: 1, value: '' };
    if (phase === 1) {
      await probe('secure context', () => {
        if (!window.isSecureContext) throw new Error('isSecureContext is false');
        if (!crypto.subtle) throw new Error('crypto.subtle is missing');
        return 'isSecureContext, crypto.subtle present, origin ' + location.origin;
      });
      await probe('bridge round trip', async () => {
        const sent = { text: 'é ☃ \u{1F600}', bytes: new Uint8Array([0, 1, 254, 255]) };
        const back = await bridge().invoke('selfcheck|echo', sent);
        if (back.text !== sent.text) throw new Error('text came back as ' + JSON.stringify(back.text));
        if (!(back.bytes instanceof Uint8Array) || back.bytes.join() !== '0,1,254,255') throw new Error('bytes came back wrong');
        const big = new Uint8Array(1024 * 1024).map((_, i) => i % 251);
        const bigBack = await bridge().invoke('selfcheck|bytes', { bytes: big });
        if (!(bigBack instanceof Uint8Array) || bigBack.length !== big.length || bigBack[1000] !== big[1000])
          throw new Error('1 MiB of bytes came back wrong');
        return 'JSON, small and 1 MiB byte answers';
      });
      await probe('worker fetch served by the host', () =>
        new Promise((resolve, reject) => {
          const worker = new Worker(')js" "/__selfcheck/worker.js" R"js(');
          worker.onmessage = (event) => (event.data.ok ? resolve(event.data.detail) : reject(new Error(event.data.detail)));
          worker.onerror = (event) => reject(new Error('worker error: ' + (event.message || 'none given')));
        }));
      await probe('content-security policy in workers', () =>
        new Promise((resolve, reject) => {
          const worker = new Worker(')js" "/__selfcheck/worker.js" R"js(');
          worker.onmessage = (event) => (event.data.evalBlocked ? resolve('eval refused in the worker') : reject(new Error('eval ran in the worker')));
          worker.onerror = () => reject(new Error('the worker did not start'));
        }));
      await probe('eval refused in the page', () => {
        try {
          (0, eval)('1');
        } catch (e) {
          return 'refused: ' + e.name;
        }
        throw new Error('eval ran');
      });
      await probe('shared buffers', () => {
        const shared = typeof SharedArrayBuffer === 'function';
        return 'SharedArrayBuffer ' + (shared ? 'present' : 'absent') + ', crossOriginIsolated ' + window.crossOriginIsolated +
          ', sharedbufferreceived listener ' + (typeof window.chrome.webview.addEventListener === 'function');
      });
      await probe('navigation lock (frame)', () =>
        new Promise((resolve) => {
          const frame = document.createElement('iframe');
          frame.src = 'https://example.com/';
          frame.onload = () => {
            let where;
            try {
              where = frame.contentWindow.location.href;
            } catch (e) {
              where = 'cross-origin (not refused)';
            }
            resolve('frame at ' + where);
          };
          document.body.appendChild(frame);
          setTimeout(() => resolve('frame never loaded (navigation cancelled)'), 3000);
        }));
      await probe('new window refused', () => {
        const opened = window.open('https://example.com/selfcheck-new-window', '_blank');
        if (opened) throw new Error('window.open returned a window');
        return 'window.open returned null';
      });
      await probe('IndexedDB write', async () => {
        await idb('readwrite', value);
        return 'stored ' + value;
      });
    } else {
      await probe('IndexedDB kept across a restart', async () => {
        const kept = await idb('readonly');
        if (kept !== value) throw new Error('read ' + JSON.stringify(kept) + ', expected ' + value);
        return 'read back ' + kept;
      });
    }
    if (bridge()) await bridge().invoke('selfcheck|report', { phase, results });
  };
  const start = () => run().catch((e) => bridge() && bridge().invoke('selfcheck|report', { phase: 0, results: [{ name: 'probes', ok: false, detail: String(e) }] }));
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start, { once: true });
})();)js";
}

// Both outcomes of the fetch post a message, so a refused request reaches the page at once with
// its reason instead of running into the probe's time limit. Only the exact body "pong" counts as
// ok; other text, such as a fallback page, is quoted in the detail.
std::string_view worker_script() {
    // eval is tried before the fetch starts, so that evalBlocked is settled when either message is
    // built. The policy probe reads that field alone and can pass even if the fetch failed. The
    // path here has to match worker_fetch_path.
    return R"js(let evalBlocked = false;
try { (0, eval)('1'); } catch (e) { evalBlocked = true; }
fetch(')js" "/__selfcheck/ping" R"js(').then((r) => r.text()).then(
  (text) => postMessage({ ok: text === 'pong', detail: 'the worker fetched ' + JSON.stringify(text), evalBlocked }),
  (e) => postMessage({ ok: false, detail: 'the worker fetch failed: ' + e, evalBlocked }));
)js";
}

}  // namespace tavrin::selfcheck
