// A small W3C WebDriver client: just the endpoints the scenarios use. It drives the
// WebKitGTK lane; the Chromium lane's session (chromium.ts) answers the same interface.

import { ELEMENT, WebDriverError, invokeInPage, type ElementRef, type Session } from './page-session.ts';

export { KEY, WebDriverError, waitFor, type ElementRef, type Session } from './page-session.ts';

async function request<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) throw new WebDriverError(payload.value.error ?? String(response.status), payload.value.message ?? '');
  return payload.value;
}

export class WebDriverSession implements Session {
  private constructor(private readonly base: string, readonly id: string) {}

  static async create(driverUrl: string, capabilities: Record<string, unknown>): Promise<WebDriverSession> {
    const value = await request<{ sessionId: string }>(driverUrl, 'POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    return new WebDriverSession(driverUrl, value.sessionId);
  }

  private call<T>(method: string, path: string, body?: unknown): Promise<T> {
    return request<T>(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url: string): Promise<null> {
    return this.call('POST', '/url', { url });
  }

  url(): Promise<string> {
    return this.call('GET', '/url');
  }

  title(): Promise<string> {
    return this.call('GET', '/title');
  }

  /** Runs `body` as a function body in the page; `arguments` holds `args`. */
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    return this.call('POST', '/execute/sync', { script: body, args });
  }

  /** Runs `body` in the page; it finishes by calling `arguments[arguments.length - 1](value)`. */
  executeAsync<T>(body: string, ...args: unknown[]): Promise<T> {
    return this.call('POST', '/execute/async', { script: body, args });
  }

  /** Calls a bridge command from the page; answers {ok, value} or {ok: false, error}. */
  invoke(command: string, args: Record<string, unknown> = {}): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
    return invokeInPage(this, command, args);
  }

  async find(css: string): Promise<ElementRef> {
    return this.call('POST', '/element', { using: 'css selector', value: css });
  }

  async findAll(css: string): Promise<ElementRef[]> {
    return this.call('POST', '/elements', { using: 'css selector', value: css });
  }

  click(element: ElementRef): Promise<null> {
    return this.call('POST', `/element/${element[ELEMENT]}/click`, {});
  }

  text(element: ElementRef): Promise<string> {
    return this.call('GET', `/element/${element[ELEMENT]}/text`);
  }

  sendKeys(element: ElementRef, text: string): Promise<null> {
    return this.call('POST', `/element/${element[ELEMENT]}/value`, { text });
  }

  /**
   * Presses keys as a keyboard would, wherever the focus is: each entry is one key, or
   * a chord (keys held together, released in reverse). Keys are characters or WebDriver
   * key codes (KEY.Tab…).
   */
  pressKeys(...entries: (string | string[])[]): Promise<null> {
    const actions = entries.flatMap((entry) => {
      const keys = typeof entry === 'string' ? [entry] : entry;
      return [...keys.map((value) => ({ type: 'keyDown', value })), ...[...keys].reverse().map((value) => ({ type: 'keyUp', value }))];
    });
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /**
   * Presses `key` (a character or a WebDriver key code such as "\uE007") while holding the
   * modifiers, on whatever has the focus, then releases every key the actions API holds.
   */
  async press(key: string, modifiers: readonly string[] = []): Promise<void> {
    await this.pressKeys([...modifiers, key]);
    await this.call('DELETE', '/actions');
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.call<string>('GET', '/screenshot'), 'base64');
  }

  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<null> {
    return this.call('POST', '/timeouts', timeouts);
  }

  async close(): Promise<void> {
    await request(this.base, 'DELETE', `/session/${this.id}`).catch(() => undefined);
  }
}
