// The Chromium lane: Debian's Chromium (the engine of WebView2) driven by playwright-core,
// in the place of the WebView2 runtime around the Windows backend's portable steps, which
// run in the windowless lane host. The page is served at the Windows app origin from the
// host's own bundle server; `chrome.webview` is emulated (an init script and a binding), so
// that the host's prelude, the bridge and the page script run as on Windows; the view's
// messages, new documents, navigations and new windows go to the host, which answers as
// the Windows backend does.

import { chromium, type BrowserContext, type ElementHandle, type Page, type Route } from 'playwright-core';
import { join } from 'node:path';
import { ELEMENT, WebDriverError, invokeInPage, type ElementRef, type Session } from './page-session.ts';
import { LaneHost } from './lane-host.ts';

// chrome.webview as the WebView2 runtime gives it to a page, over the binding
// __tavrinLanePost; the host's lines come back through a function only the test side calls.
const webviewEmulation = `(() => {
  const post = window.__tavrinLanePost;
  if (typeof post !== 'function') return;
  delete window.__tavrinLanePost;
  const listeners = { message: new Set(), sharedbufferreceived: new Set() };
  const webview = Object.freeze({
    postMessage(message) { post(typeof message === 'string' ? { text: message } : { notText: true }); },
    addEventListener(type, listener) { listeners[type]?.add(listener); },
    removeEventListener(type, listener) { listeners[type]?.delete(listener); },
    releaseBuffer() {},
  });
  window.chrome = window.chrome || {};
  Object.defineProperty(window.chrome, 'webview', { value: webview });
  Object.defineProperty(window, '__tavrinLaneDeliver', {
    value: (line) => { for (const listener of listeners.message) listener({ data: line, source: webview }); },
  });
  post({ newDocument: true });
})();`;

/** Playwright's names of WebDriver's key codes. */
const KEYS: Record<string, string> = {
  '\uE003': 'Backspace',
  '\uE004': 'Tab',
  '\uE006': 'Enter',
  '\uE007': 'Enter',
  '\uE008': 'Shift',
  '\uE009': 'Control',
  '\uE00A': 'Alt',
  '\uE00C': 'Escape',
  '\uE00D': ' ',
  '\uE00E': 'PageUp',
  '\uE00F': 'PageDown',
  '\uE010': 'End',
  '\uE011': 'Home',
  '\uE012': 'ArrowLeft',
  '\uE013': 'ArrowUp',
  '\uE014': 'ArrowRight',
  '\uE015': 'ArrowDown',
  '\uE017': 'Delete',
  '\uE03D': 'Meta',
};
const keyName = (key: string) => KEYS[key] ?? key;

/** How long a click waits for its element to be there, visible and still. */
const clickTimeoutMs = 2000;

export class ChromiumSession implements Session {
  private readonly elements = new Map<string, ElementHandle>();
  private nextElement = 1;
  private scriptTimeoutMs = 30000;
  private pageLoadTimeoutMs = 30000;

  constructor(readonly page: Page) {}

  private ref(handle: ElementHandle): ElementRef {
    const key = `lane-${this.nextElement++}`;
    this.elements.set(key, handle);
    return { [ELEMENT]: key };
  }

  private handle(element: ElementRef): ElementHandle {
    const handle = this.elements.get(element[ELEMENT]);
    if (!handle) throw new WebDriverError('no such element', `unknown element ${element[ELEMENT]}`);
    return handle;
  }

  /** The arguments, elements as their handles. */
  private args(args: unknown[]): unknown[] {
    return args.map((a) => (a && typeof a === 'object' && ELEMENT in a ? this.handle(a as ElementRef) : a));
  }

  private async stale<T>(work: () => Promise<T>): Promise<T> {
    try {
      return await work();
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      if (/not attached|Execution context was destroyed|has been closed/.test(message))
        throw new WebDriverError('stale element reference', message);
      throw new WebDriverError('javascript error', message);
    }
  }

  async navigate(url: string): Promise<null> {
    await this.page.goto(url, { timeout: this.pageLoadTimeoutMs });
    return null;
  }

  async url(): Promise<string> {
    return this.page.url();
  }

  title(): Promise<string> {
    return this.page.title();
  }

  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    return this.stale(() =>
      this.page.evaluate(([text, values]) => new Function(text as string).apply(null, values as unknown[]), [body, this.args(args)] as const),
    ) as Promise<T>;
  }

  executeAsync<T>(body: string, ...args: unknown[]): Promise<T> {
    const run = this.page.evaluate(
      ([text, values]) =>
        new Promise((resolve, reject) => {
          try {
            new Function(text as string).apply(null, [...(values as unknown[]), resolve]);
          } catch (error) {
            reject(error);
          }
        }),
      [body, this.args(args)] as const,
    );
    let timer: NodeJS.Timeout | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new WebDriverError('script timeout', `no answer within ${this.scriptTimeoutMs} ms`)), this.scriptTimeoutMs);
    });
    return this.stale(() => Promise.race([run, timeout])).finally(() => clearTimeout(timer)) as Promise<T>;
  }

  invoke(command: string, args: Record<string, unknown> = {}): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
    return invokeInPage(this, command, args);
  }

  async find(css: string): Promise<ElementRef> {
    const handle = await this.stale(() => this.page.$(css));
    if (!handle) throw new WebDriverError('no such element', `no element matches ${css}`);
    return this.ref(handle);
  }

  async findAll(css: string): Promise<ElementRef[]> {
    const handles = await this.stale(() => this.page.$$(css));
    return handles.map((h) => this.ref(h));
  }

  async click(element: ElementRef): Promise<null> {
    const handle = this.handle(element);
    // WebDriver's click on an option chooses it in its list, as the user would.
    const option = await this.stale(() => handle.evaluate((el) => (el instanceof HTMLOptionElement ? el.value : null)));
    if (option !== null) {
      const list = (await handle.evaluateHandle((el) => (el as Element).closest("select"))).asElement();
      if (!list) throw new WebDriverError('element not interactable', 'an option outside a list');
      await this.stale(() => list.selectOption({ value: option }, { timeout: clickTimeoutMs }));
      return null;
    }
    await this.stale(() => handle.click({ timeout: clickTimeoutMs }));
    return null;
  }

  text(element: ElementRef): Promise<string> {
    return this.stale(() => this.handle(element).innerText());
  }

  async sendKeys(element: ElementRef, text: string): Promise<null> {
    const handle = this.handle(element);
    await this.stale(() => handle.focus());
    await this.typeText(text);
    return null;
  }

  /** Types characters, pressing WebDriver's key codes as keys. */
  private async typeText(text: string): Promise<void> {
    let run = '';
    const flush = async () => {
      if (run) await this.page.keyboard.insertText(run);
      run = '';
    };
    for (const ch of text) {
      if (KEYS[ch]) {
        await flush();
        await this.page.keyboard.press(keyName(ch));
      } else if (ch === '\n') {
        await flush();
        await this.page.keyboard.press('Enter');
      } else {
        run += ch;
      }
    }
    await flush();
  }

  async pressKeys(...entries: (string | string[])[]): Promise<null> {
    for (const entry of entries) {
      const keys = (typeof entry === 'string' ? [entry] : entry).map(keyName);
      for (const key of keys) await this.page.keyboard.down(key);
      for (const key of [...keys].reverse()) await this.page.keyboard.up(key);
    }
    return null;
  }

  async press(key: string, modifiers: readonly string[] = []): Promise<void> {
    await this.pressKeys([...modifiers, key]);
  }

  screenshot(): Promise<Buffer> {
    return this.page.screenshot();
  }

  async setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<null> {
    if (timeouts.script !== undefined) this.scriptTimeoutMs = timeouts.script;
    if (timeouts.pageLoad !== undefined) this.pageLoadTimeoutMs = timeouts.pageLoad;
    return null;
  }

  async close(): Promise<void> {
    await this.page.close().catch(() => undefined);
  }
}

export interface ChromiumView {
  session: ChromiumSession;
  host: LaneHost;
  stop(): Promise<void>;
}

export interface ChromiumOptions {
  env: NodeJS.ProcessEnv;
  home: string;
  /** Keep Chromium's local-network checks on whatever the deployment says (a scenario of its own). */
  localNetworkChecks?: 'deployment' | 'on';
}

/** The lane host and Chromium around it, on the start page; the profile lives in `home`. */
export async function startChromiumView(options: ChromiumOptions): Promise<ChromiumView> {
  const host = LaneHost.start(options.env, join(options.home, 'program.log'));
  const hello = await host.hello;
  // The Windows web view's arguments, as the host gives them for this deployment.
  const given = options.localNetworkChecks === 'on' ? [] : hello.browserArguments.split(' ').filter(Boolean);
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', ...given];
  let context: BrowserContext;
  try {
    context = await chromium.launchPersistentContext(join(options.home, 'chromium-profile'), {
      executablePath: process.env.TAVRIN_CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      args,
      env: options.env,
      viewport: { width: 1400, height: 900 },
      locale: 'fr-FR',
      acceptDownloads: false,
      // The bundle registers none; one would escape the interception below.
      serviceWorkers: 'block',
    });
  } catch (error) {
    await host.stop();
    throw error;
  }
  const page = context.pages()[0] ?? (await context.newPage());

  // Host → page, in order, to whatever document is there (the host guards which one).
  let delivering: Promise<unknown> = Promise.resolve();
  host.onPost = (line) => {
    delivering = delivering.then(() =>
      page.mainFrame().evaluate((text) => (window as unknown as { __tavrinLaneDeliver?: (t: string) => void }).__tavrinLaneDeliver?.(text), line).catch(() => undefined),
    );
  };

  // Page → host: the runtime names the sender; only the view's own page is heard.
  await context.exposeBinding('__tavrinLanePost', (source, payload: { text?: string; notText?: boolean; newDocument?: boolean }) => {
    if (source.page !== page) return;
    const top = source.frame === page.mainFrame();
    if (payload?.newDocument) {
      if (top) host.newDocument();
      return;
    }
    // WebView2's TryGetWebMessageAsString fails for anything but a string: nothing reaches the host.
    if (typeof payload?.text !== 'string') return;
    host.message(source.frame.url(), top, payload.text);
  });
  await context.addInitScript(webviewEmulation);
  for (const script of hello.scripts) await context.addInitScript(script);

  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame()) host.shown(frame.url());
  });

  // The bundle, for every request on the app origin, documents and workers alike.
  await context.route(`${hello.origin}/**`, async (route: Route) => {
    const answer = await host.request(route.request().url());
    await route
      .fulfill({ status: answer.status, headers: Object.fromEntries(answer.headers), body: answer.body })
      .catch(() => undefined);
  });
  // Navigations elsewhere: the host decides, as on NavigationStarting; a new window's goes
  // to the host as NewWindowRequested, and the window never opens.
  await context.route(
    (url) => url.origin !== hello.origin,
    async (route: Route) => {
      const request = route.request();
      if (!request.isNavigationRequest()) return route.continue().catch(() => undefined);
      const from = request.frame().page();
      if (from !== page) {
        host.newWindow(request.url());
        await route.abort('aborted').catch(() => undefined);
        await from.close().catch(() => undefined);
        return;
      }
      if (await host.navigationAllowed(request.url())) return route.continue().catch(() => undefined);
      // Cancelled as WebView2 cancels it: no error page, the document stays.
      await route.abort('aborted').catch(() => undefined);
    },
  );
  context.on('page', (other) => {
    if (other !== page) setTimeout(() => void other.close().catch(() => undefined), 2000);
  });

  const session = new ChromiumSession(page);
  await page.goto(hello.start);
  return {
    session,
    host,
    async stop() {
      await context.close().catch(() => undefined);
      await host.stop();
    },
  };
}
