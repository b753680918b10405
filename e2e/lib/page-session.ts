// What a scenario drives: one page of the program, in either lane. The WebKitGTK lane's
// session is WebKitWebDriver's (webdriver.ts), the Chromium lane's is playwright's
// (chromium.ts); both take the same calls, named and behaving as WebDriver's.

export const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** An element of the page, as a session found it. */
export type ElementRef = { [ELEMENT]: string };

/** WebDriver's codes of the keys that are not characters. */
export const KEY = {
  Tab: '\uE004',
  Enter: '\uE007',
  Shift: '\uE008',
  Escape: '\uE00C',
  PageUp: '\uE00E',
  PageDown: '\uE00F',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
} as const;


export class WebDriverError extends Error {
  constructor(readonly error: string, message: string) {
    super(`${error}: ${message}`);
    this.name = 'WebDriverError';
  }
}

export interface Session {
  navigate(url: string): Promise<null>;
  url(): Promise<string>;
  title(): Promise<string>;
  /** Runs `body` as a function body in the page; `arguments` holds `args` (elements included). */
  execute<T>(body: string, ...args: unknown[]): Promise<T>;
  /** Runs `body` in the page; it finishes by calling `arguments[arguments.length - 1](value)`. */
  executeAsync<T>(body: string, ...args: unknown[]): Promise<T>;
  /** Calls a bridge command from the page; answers {ok, value} or {ok: false, error}. */
  invoke(command: string, args?: Record<string, unknown>): Promise<{ ok: boolean; value?: unknown; error?: unknown }>;
  /** The first element matching `css`; fails with "no such element" when there is none. */
  find(css: string): Promise<ElementRef>;
  findAll(css: string): Promise<ElementRef[]>;
  click(element: ElementRef): Promise<null>;
  /** The element's text as it is shown. */
  text(element: ElementRef): Promise<string>;
  /** Focuses the element and types `text`; WebDriver key codes (KEY.Enter…) press those keys. */
  sendKeys(element: ElementRef, text: string): Promise<null>;
  /**
   * Presses keys as a keyboard would, wherever the focus is: each entry is one key, or
   * a chord (keys held together, released in reverse). Keys are characters or WebDriver
   * key codes (KEY.Tab…).
   */
  pressKeys(...entries: (string | string[])[]): Promise<null>;
  /** Presses `key` while holding the modifiers, then releases every key held. */
  press(key: string, modifiers?: readonly string[]): Promise<void>;
  screenshot(): Promise<Buffer>;
  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<null>;
  close(): Promise<void>;
}

/** A bridge command called from the page through the session; {ok, value} or {ok: false, error}. */
export function invokeInPage(
  session: Pick<Session, 'executeAsync'>,
  command: string,
  args: Record<string, unknown>,
): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error }));`,
    command,
    args,
  );
}

/** Polls `probe` until it answers something truthy, or fails after `timeoutMs`. */
export async function waitFor<T>(probe: () => Promise<T>, what: string, timeoutMs = 15000): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  while (Date.now() < end) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (e) {
      last = e;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
}
