// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bridgeFetch } from './http';
import { headerValues, headWithPiece, installFakeBridge, installFakeHttp, removeFakeBridge } from '../../testing/fakeBridge';

afterEach(removeFakeBridge);

const commands = (calls: { cmd: string }[]) => calls.map((call) => call.cmd.replace('plugin:http|', ''));

async function untilCalled(calls: { cmd: string }[], cmd: string): Promise<void> {
  for (let turn = 0; turn < 50 && !calls.some((call) => call.cmd === cmd); turn++) {
    await new Promise((done) => setImmediate(done));
  }
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

describe('bridgeFetch request description', () => {
  it('hands method, URL, merged headers, body bytes and bridge settings to the host', async () => {
    const { requests } = installFakeHttp();
    await bridgeFetch('http://127.0.0.1:8470/api/v1/items?x=1', {
      method: 'post',
      headers: { Origin: '', 'Content-Type': 'application/json', 'X-Count': 3 as unknown as string },
      body: '{"a":"é"}',
      maxRedirections: 0,
      connectTimeout: 5000,
    });
    const [sent] = requests;
    expect(sent).toMatchObject({ method: 'POST', url: 'http://127.0.0.1:8470/api/v1/items?x=1', maxRedirections: 0, connectTimeout: 5000 });
    expect(sent).not.toHaveProperty('proxy');
    expect(new TextDecoder().decode(sent!.data!)).toBe('{"a":"é"}');
    // Caller headers win over what the body implies; Origin survives though pages may not set it.
    expect(headerValues(sent!, 'origin')).toEqual(['']);
    expect(headerValues(sent!, 'content-type')).toEqual(['application/json']);
    expect(headerValues(sent!, 'x-count')).toEqual(['3']);
  });

  it('sends null for an empty body and takes a form body with its multipart type', async () => {
    const { requests } = installFakeHttp();
    await bridgeFetch('http://h/a');
    const form = new FormData();
    form.append('file', new Blob(['abc']), 'a.csv');
    await bridgeFetch('http://h/b', { method: 'POST', body: form });

    expect(requests[0]!.data).toBeNull();
    expect(headerValues(requests[1]!, 'content-type')[0]).toMatch(/^multipart\/form-data; boundary=/);
    expect(new TextDecoder().decode(requests[1]!.data!)).toContain('abc');
  });

  it('encodes a form holding files itself, since WebKit cannot read such a request body', async () => {
    // As WebKit does: a request made from a form with a file or blob fails to give its bytes.
    class WebKitRequest extends Request {
      private readonly fromForm: boolean;
      constructor(input: RequestInfo | URL, init?: RequestInit) {
        super(input, init);
        this.fromForm = init?.body instanceof FormData;
      }
      override arrayBuffer(): Promise<ArrayBuffer> {
        return this.fromForm ? Promise.reject(new DOMException('Unable to read form data file', 'InvalidStateError')) : super.arrayBuffer();
      }
    }
    vi.stubGlobal('Request', WebKitRequest);
    try {
      const { requests } = installFakeHttp();
      const form = new FormData();
      form.append('kind', 'contacts');
      form.append('file', new Blob(['nom\nA\n'], { type: 'text/csv' }), 'a.csv');
      await bridgeFetch('http://h/b', { method: 'POST', body: form, headers: { Authorization: 'Bearer t' } });
      const [contentType] = headerValues(requests[0]!, 'content-type');
      const back = await new Response(new Uint8Array(requests[0]!.data!), { headers: { 'content-type': contentType! } }).formData();
      expect(back.get('kind')).toBe('contacts');
      expect(await (back.get('file') as File).text()).toBe('nom\nA\n');
      expect(headerValues(requests[0]!, 'authorization')).toEqual(['Bearer t']);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('bridgeFetch form bodies', () => {
  it('encodes a form with files itself, which WebKit cannot read back from a Request', async () => {
    // WebKit rejects reading a Request whose body is a form holding a file.
    const Native = globalThis.Request;
    class WebKitRequest extends Native {
      constructor(input: RequestInfo | URL, init?: RequestInit) {
        super(input, init);
        if (init?.body instanceof FormData) this.arrayBuffer = () => Promise.reject(new Error('InvalidStateError: Unable to read form data blob'));
      }
    }
    vi.stubGlobal('Request', WebKitRequest);
    const { requests } = installFakeHttp();
    const form = new FormData();
    form.append('file', new File([Uint8Array.of(0, 255, 13, 10)], 'Relevé "été"\n.png', { type: 'image/png' }));
    form.append('folder', 'États\ndes lieux');
    form.append('blob', new Blob(['x']), 'b.bin');
    await bridgeFetch('http://h/upload', { method: 'POST', body: form });

    const [sent] = requests;
    const type = headerValues(sent!, 'content-type');
    expect(type).toHaveLength(1);
    const boundary = /^multipart\/form-data; boundary=(\S+)$/.exec(type[0]!)![1]!;
    const bytes = sent!.data!;
    const text = new TextDecoder('latin1').decode(bytes);
    const utf8 = (s: string) => new TextDecoder('latin1').decode(new TextEncoder().encode(s));
    expect(text).toBe(
      `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${utf8('Relevé %22été%22%0A.png')}"\r\nContent-Type: image/png\r\n\r\n` +
        '\u0000\u00ff\r\n\r\n' +
        `--${boundary}\r\nContent-Disposition: form-data; name="folder"\r\n\r\n${utf8('États\r\ndes lieux')}\r\n` +
        `--${boundary}\r\nContent-Disposition: form-data; name="blob"; filename="b.bin"\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n` +
        `--${boundary}--\r\n`,
    );
  });
});

const head = (rid: number, status = 200) => ({ status, statusText: 'OK', url: 'http://h/', headers: [], rid });

describe('bridgeFetch response', () => {
  it('takes a short body whole with its head, in one call', async () => {
    const { calls } = installFakeHttp(() => ({ status: 201, headers: [['x-a', '1']], body: ['{"ok":true}'] }));
    const response = await bridgeFetch('http://h/x');
    expect(response).toMatchObject({ status: 201, ok: true, url: 'http://h/x' });
    expect(response.headers.get('x-a')).toBe('1');
    expect(await response.json()).toEqual({ ok: true });
    expect(commands(calls)).toEqual(['fetch_and_send']);
  });

  it('streams a longer body piece by piece until the end flag', async () => {
    const { calls } = installFakeHttp(() => ({
      status: 404,
      statusText: 'Not Found',
      headers: [['content-type', 'text/plain']],
      body: ['hel', Uint8Array.of(), 'lo'],
    }));
    const response = await bridgeFetch('http://h/x');
    expect(response).toMatchObject({ status: 404, ok: false, statusText: 'Not Found' });
    expect(commands(calls)).toEqual(['fetch_and_send']);

    expect(await response.text()).toBe('hello');
    expect(commands(calls)).toEqual(['fetch_and_send', 'fetch_read_body', 'fetch_read_body', 'fetch_read_body', 'fetch_read_body']);
  });

  it('hands out the piece that came with the head, then reads the rest', async () => {
    const reads: number[] = [];
    installFakeBridge({
      'plugin:http|fetch_and_send': () => headWithPiece(head(3), new TextEncoder().encode('ab'), 0),
      'plugin:http|fetch_read_body': ({ rid }) => (reads.push(rid as number), reads.length === 1 ? Uint8Array.of(99, 0) : Uint8Array.of(1)),
    });
    expect(await (await bridgeFetch('http://h/')).text()).toBe('abc');
    expect(reads).toEqual([3, 3]);
  });

  it.each([101, 103, 204, 205, 304])('gives status %i no body and never reads one', async (status) => {
    const { calls } = installFakeHttp(() => ({ status, body: ['ignored'] }));
    const response = await bridgeFetch('http://h/x');
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
    expect(await response.text()).toBe('');
    expect(commands(calls)).toEqual(['fetch_and_send']);
  });

  it('raises bridge refusals unchanged', async () => {
    installFakeBridge({
      'plugin:http|fetch_and_send': () => {
        throw 'url not allowed on the configured scope: http://evil/';
      },
    });
    await expect(bridgeFetch('http://evil/')).rejects.toBe('url not allowed on the configured scope: http://evil/');
  });

  it.each([
    ['too short', Uint8Array.of(1, 0, 0)],
    ['a head longer than the answer', Uint8Array.of(200, 0, 0, 0, 123, 0)],
    ['an unknown flag', headWithPiece(head(1), Uint8Array.of(), 7)],
    ['a head that is not JSON', Uint8Array.of(1, 0, 0, 0, 123, 1)],
    ['a head without status', headWithPiece({ rid: 1, headers: [] }, Uint8Array.of(), 1)],
  ])('refuses a first answer that is %s', async (_, answer) => {
    installFakeBridge({ 'plugin:http|fetch_and_send': () => answer });
    await expect(bridgeFetch('http://h/')).rejects.toThrow('malformed answer from the host');
  });

  it.each([
    ['a failed read', () => { throw 'connection reset'; }, 'connection reset'],
    ['a chunk without flag', () => Uint8Array.of(), 'malformed body chunk from the host'],
    ['an unknown flag', () => Uint8Array.of(65, 7), 'malformed body chunk from the host'],
  ])('errors the stream and cancels the body on %s', async (_, read, failure) => {
    const { calls } = installFakeBridge({
      'plugin:http|fetch_and_send': () => headWithPiece(head(9), Uint8Array.of(), 0),
      'plugin:http|fetch_read_body': read,
      'plugin:http|fetch_cancel_body': () => null,
    });
    const response = await bridgeFetch('http://h/');
    await expect(response.text()).rejects.toSatisfy((error) => String(error).includes(failure));
    expect(calls.at(-1)).toEqual({ cmd: 'plugin:http|fetch_cancel_body', args: { rid: 9 } });
  });

  it('asks for the next piece while the reader works on the last, and no sooner', async () => {
    const { calls } = installFakeHttp(() => ({ body: ['a', 'b', 'c'] }));
    const reader = (await bridgeFetch('http://h/')).body!.getReader();
    const reads = () => commands(calls).filter((cmd) => cmd === 'fetch_read_body').length;
    expect(reads()).toBe(0);
    await reader.read();
    expect(reads()).toBe(2);
    await reader.read();
    expect(reads()).toBe(3);
  });
});

describe('bridgeFetch abort', () => {
  it('fails before any host call when already aborted', async () => {
    const { calls } = installFakeHttp();
    await expect(bridgeFetch('http://h/', { signal: AbortSignal.abort() })).rejects.toThrow('Request cancelled');
    expect(calls).toEqual([]);
  });

  it('cancels the request in flight by its ticket and reports the abort, not the host text', async () => {
    const abort = new AbortController();
    const { calls } = installFakeHttp(() => ({ hangs: true }));
    const sent = bridgeFetch('http://h/', { signal: abort.signal });
    await untilCalled(calls, 'plugin:http|fetch_and_send');
    abort.abort();
    await expect(sent).rejects.toThrow('Request cancelled');
    const { ticket } = calls[0]!.args;
    expect(typeof ticket).toBe('number');
    expect(calls.at(-1)).toEqual({ cmd: 'plugin:http|fetch_cancel', args: { ticket } });
  });

  it('gives each request its own ticket', async () => {
    const { calls } = installFakeHttp();
    await bridgeFetch('http://h/a');
    await bridgeFetch('http://h/b');
    expect(calls[0]!.args.ticket).not.toBe(calls[1]!.args.ticket);
  });

  it('cancels the body of an answer that won the race against the abort', async () => {
    const abort = new AbortController();
    const { calls } = installFakeBridge({
      'plugin:http|fetch_and_send': () => {
        abort.abort();
        return headWithPiece(head(12), Uint8Array.of(), 0);
      },
      'plugin:http|fetch_cancel': () => null,
      'plugin:http|fetch_cancel_body': () => null,
    });
    await expect(bridgeFetch('http://h/', { signal: abort.signal })).rejects.toThrow('Request cancelled');
    expect(calls.at(-1)).toEqual({ cmd: 'plugin:http|fetch_cancel_body', args: { rid: 12 } });
  });

  it('errors the body and cancels it when the abort comes while reading', async () => {
    const abort = new AbortController();
    const read = deferred<Uint8Array>();
    const { calls } = installFakeBridge({
      'plugin:http|fetch_and_send': () => headWithPiece(head(40), Uint8Array.of(), 0),
      'plugin:http|fetch_read_body': () => read.promise,
      'plugin:http|fetch_cancel_body': () => null,
    });
    const response = await bridgeFetch('http://h/', { signal: abort.signal });
    const text = response.text();
    abort.abort();
    read.resolve(Uint8Array.of(120, 0));
    await expect(text).rejects.toThrow('Request cancelled');
    expect(calls.filter((c) => c.cmd === 'plugin:http|fetch_cancel_body')).toEqual([
      { cmd: 'plugin:http|fetch_cancel_body', args: { rid: 40 } },
    ]);
  });

  it('cancels the body when the reader cancels the stream, and not one the host has ended', async () => {
    const { calls } = installFakeHttp(({ url }) => ({ body: url.endsWith('/long') ? ['a', 'b', 'c'] : ['whole'] }));
    const reader = (await bridgeFetch('http://h/long')).body!.getReader();
    await reader.read();
    await reader.cancel();
    expect(calls.at(-1)).toEqual({ cmd: 'plugin:http|fetch_cancel_body', args: { rid: 1001 } });

    await (await bridgeFetch('http://h/short')).body!.cancel();
    expect(commands(calls).at(-1)).toBe('fetch_and_send');
  });
});

describe('bridgeFetch upload progress', () => {
  function progressBridge(messages: unknown[]) {
    let deliver: (message: unknown) => void = () => undefined;
    const { calls } = installFakeBridge(
      {
        'plugin:http|fetch_and_send': () => {
          for (const message of messages) deliver(message);
          return headWithPiece({ ...head(2, 201), statusText: 'Created' }, Uint8Array.of(), 1);
        },
      },
      { onChannel: (onMessage) => (deliver = onMessage) },
    );
    return calls;
  }

  const formWithFile = () => {
    const form = new FormData();
    form.append('folder', 'Baux');
    form.append('file', new File([new Uint8Array(300_000).fill(7)], 'plan.pdf', { type: 'application/pdf' }));
    return form;
  };

  it('tells reading the form, then the host sending it, as one rising fraction', async () => {
    const calls = progressBridge([{ sent: 50, total: 200 }, 'not a progress', { sent: 900, total: 200 }]);
    const told: number[] = [];
    const response = await bridgeFetch('http://h/u', { method: 'POST', body: formWithFile(), onUploadProgress: (f) => told.push(f) });

    expect(response.status).toBe(201);
    expect(told).toEqual([...told].sort((a, b) => a - b));
    expect(told.filter((f) => f < 0.5).length).toBeGreaterThan(0); // the file's bytes as they are read
    expect(told).toContain(0.625); // read whole, then a quarter sent
    expect(told.at(-1)).toBe(1); // a count past the total is held at the total
    expect(calls[0]!.args.onProgress).toBeDefined();
  });

  it('asks the host for no progress when nobody listens', async () => {
    const calls = progressBridge([]);
    await bridgeFetch('http://h/u', { method: 'POST', body: formWithFile() });
    expect(Object.keys(calls[0]!.args).sort()).toEqual(['clientConfig', 'ticket']);
  });
});
