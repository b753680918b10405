// The host's chrome.webview prelude (host/bridge/page_prelude.js after the wire's shared head,
// page_wire.js), the same text the Windows host embeds, against a stand-in for
// chrome.webview: what it posts, which answers it takes.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';

const here = dirname(fileURLToPath(import.meta.url));
const preludeText = ['page_wire.js', 'page_prelude.js']
  .map((file) => readFileSync(resolve(here, '../../../host/bridge', file), 'utf8'))
  .join('');

type Listener = (event: { data: unknown }) => void;
type Native = (message: string, attached: unknown[], answer: (kind: number, payload: unknown) => void) => void;

type BufferListener = (event: { additionalData: unknown; getBuffer(): ArrayBuffer }) => void;

function fakeWebview() {
  const listeners: Listener[] = [];
  const bufferListeners: BufferListener[] = [];
  return {
    posted: [] as string[],
    released: [] as ArrayBuffer[],
    withObjects: [] as [string, unknown][],
    postMessageWithAdditionalObjects(text: string, objects: unknown) {
      this.withObjects.push([text, objects]);
    },
    postMessage(text: string) {
      this.posted.push(text);
    },
    addEventListener(type: string, listener: Listener | BufferListener) {
      if (type === 'message') listeners.push(listener as Listener);
      if (type === 'sharedbufferreceived') bufferListeners.push(listener as BufferListener);
    },
    releaseBuffer(buffer: ArrayBuffer) {
      this.released.push(buffer);
    },
    send(data: unknown) {
      for (const listener of listeners) listener({ data });
    },
    sendBuffer(additionalData: unknown, buffer: ArrayBuffer) {
      for (const listener of bufferListeners) listener({ additionalData, getBuffer: () => buffer });
    },
  };
}

function runPrelude(appOrigin = window.location.origin) {
  const webview = fakeWebview();
  (window as unknown as { chrome: unknown }).chrome = { webview };
  new Function('appOrigin', preludeText)(appOrigin);
  const native = (window as unknown as { __TAVRIN_NATIVE__?: Native }).__TAVRIN_NATIVE__;
  return { webview, native };
}

afterEach(() => {
  delete (window as unknown as { chrome?: unknown }).chrome;
  delete (window as unknown as { __TAVRIN_NATIVE__?: unknown }).__TAVRIN_NATIVE__;
  delete (window as unknown as { __TAVRIN__?: unknown }).__TAVRIN__;
});

describe('chrome.webview prelude', () => {
  it('posts each call with its document token, number and attached bytes as Base64', () => {
    const { webview, native } = runPrelude();
    expect(native).toBeTypeOf('function');
    native!('{"id":1}', [new Uint8Array([1, 2, 3])], () => {});
    native!('{"id":2}', [], () => {});
    const [first, second] = webview.posted.map((text) => JSON.parse(text));
    expect(first.doc).toMatch(/^[0-9a-f]{32}$/);
    expect(first).toEqual({ doc: first.doc, seq: 1, call: '{"id":1}', attached: ['AQID'] });
    expect(second).toEqual({ doc: first.doc, seq: 2, call: '{"id":2}', attached: [] });
  });

  it('hands each answer to its own call, once, and drops what is not for this document', () => {
    const { webview, native } = runPrelude();
    const answers: [string, number, unknown][] = [];
    native!('a', [], (kind, payload) => answers.push(['a', kind, payload]));
    native!('b', [], (kind, payload) => answers.push(['b', kind, payload]));
    const token = JSON.parse(webview.posted[0]!).doc as string;

    webview.send('ffffffffffffffffffffffffffffffff a 1 1 {}'); // another document's token
    webview.send(`${token} a 9 1 {}`); // no such call
    webview.send(`${token} a 1 7 {}`); // no such kind
    webview.send(42);
    expect(answers).toEqual([]);

    webview.send(`${token} a 2 1 {"x":"a b"}`);
    webview.send(`${token} a 1 0 refused: no`);
    webview.send(`${token} a 1 1 {}`); // answered already
    webview.send(`${token} a 3 2 AQID`);
    expect(answers).toEqual([
      ['b', 1, '{"x":"a b"}'],
      ['a', 0, 'refused: no'],
    ]);

    native!('c', [], (kind, payload) => answers.push(['c', kind, payload]));
    webview.send(`${token} a 3 2 AQID`);
    expect(answers[2]).toEqual(['c', 2, new Uint8Array([1, 2, 3])]);
  });

  it('copies a shared-buffer answer out for its call and releases every buffer', () => {
    const { webview, native } = runPrelude();
    const answers: unknown[] = [];
    native!('a', [], (kind, payload) => answers.push([kind, payload]));
    const token = JSON.parse(webview.posted[0]!).doc as string;
    const buffers = [1, 2, 3].map(() => new Uint8Array([9, 8, 7, 6]).buffer);

    webview.sendBuffer({ doc: 'ffffffffffffffffffffffffffffffff', seq: 1, length: 4 }, buffers[0]!);
    webview.sendBuffer({ doc: token, seq: 1, length: 5 }, buffers[1]!); // longer than the buffer
    expect(answers).toEqual([]);
    webview.sendBuffer({ doc: token, seq: 1, length: 3 }, buffers[2]!);
    expect(answers).toEqual([[2, new Uint8Array([9, 8, 7])]]);
    expect(webview.released).toEqual(buffers);
  });

  it('passes channel messages of this document to the bridge', () => {
    const { webview, native } = runPrelude();
    const deliver = vi.fn();
    (window as unknown as { __TAVRIN__: unknown }).__TAVRIN__ = { __deliver: deliver };
    native!('a', [], () => {});
    const token = JSON.parse(webview.posted[0]!).doc as string;
    webview.send(`${token} c 7 {"a":1}`);
    webview.send(`00000000000000000000000000000000 c 7 {"a":2}`);
    expect(deliver.mock.calls).toEqual([[7, '{"a":1}']]);
  });

  it('refuses attached values that are not at most 16 byte arrays, without posting', () => {
    const { webview, native } = runPrelude();
    const answers: unknown[] = [];
    native!('a', ['text'], (kind, payload) => answers.push([kind, payload]));
    native!('b', Array.from({ length: 17 }, () => new Uint8Array(1)), (kind, payload) => answers.push([kind, payload]));
    expect(webview.posted).toEqual([]);
    expect(answers).toEqual([
      [0, 'invalid bridge message: attached bytes'],
      [0, 'invalid bridge message: attached bytes'],
    ]);
  });

  it('hands dropped files to the host with their position, before the page sees the drop', () => {
    const { webview, native } = runPrelude();
    native!('a', [], () => {});
    const token = JSON.parse(webview.posted[0]!).doc as string;
    const pageSaw = vi.fn();
    document.addEventListener('drop', pageSaw);
    const files = [{ name: 'bail.pdf' }];
    const drop = (types: string[]) => {
      const event = new MouseEvent('drop', { bubbles: true, cancelable: true, clientX: 40, clientY: 25 });
      Object.defineProperty(event, 'dataTransfer', { value: { types, files } });
      document.body.dispatchEvent(event);
      return event;
    };
    const withFiles = drop(['Files']);
    expect(withFiles.defaultPrevented).toBe(true);
    expect(pageSaw).not.toHaveBeenCalled();
    expect(webview.withObjects).toEqual([[JSON.stringify({ doc: token, drop: { x: 40, y: 25 } }), files]]);

    const text = drop(['text/plain']);
    expect(text.defaultPrevented).toBe(false);
    expect(pageSaw).toHaveBeenCalledTimes(1);
    expect(webview.withObjects).toHaveLength(1);
    document.removeEventListener('drop', pageSaw);
  });

  it('gives nothing to a document on another origin', () => {
    const { native } = runPrelude('http://tavrin.localhost');
    expect(native).toBeUndefined();
  });
});
