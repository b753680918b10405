// Starts what one end-to-end run needs: a throwaway home and data folder, a desktop
// "default browser" that records what it is asked to open, and the program in the lane's
// engine (TAVRIN_E2E_ENGINE): WebKitWebDriver driving build/e2e/tavrin under a display (Xvfb
// when none), or, for "chromium", the Windows backend's steps in the lane host with Chromium
// around them (chromium.ts).

import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startChromiumView } from './chromium.ts';
import { repo } from './paths.ts';
import { WebDriverSession, waitFor, type Session } from './webdriver.ts';

export { repo };
export const program = process.env.TAVRIN_E2E_BINARY ?? join(repo, 'build/e2e/tavrin');
/** The web view engine of this run: WebKitGTK (the Linux program) or Chromium (the Windows one's). */
export const engine: 'webkitgtk' | 'chromium' = process.env.TAVRIN_E2E_ENGINE === 'chromium' ? 'chromium' : 'webkitgtk';
export const appOrigin = engine === 'chromium' ? 'http://tavrin.localhost' : 'tavrin://localhost';

export async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolvePort(address.port) : reject(new Error('no port'))));
    });
  });
}

function startProcess(command: string, args: string[], env: NodeJS.ProcessEnv, logFile?: string): ChildProcess {
  const out = logFile ? openSync(logFile, 'a') : 'ignore';
  return spawn(command, args, { env, stdio: ['ignore', out, out] });
}

// A display of the run's own (scripts/xvfb), when there is none: the script prints its name
// once it takes connections, and stops the server when it is stopped or its input closes.
async function startDisplay(env: NodeJS.ProcessEnv): Promise<ChildProcess | undefined> {
  if (env.DISPLAY) return undefined;
  const xvfb = spawn(join(repo, 'scripts/xvfb'), ['--from', '90'], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const display = await new Promise<string | undefined>((resolveDisplay) => {
    let printed = '';
    const timer = setTimeout(() => resolveDisplay(undefined), 30000);
    xvfb.stdout.on('data', (chunk: Buffer) => {
      printed += chunk.toString();
      if (!printed.includes('\n')) return;
      clearTimeout(timer);
      resolveDisplay(printed.trim());
    });
    xvfb.once('exit', () => {
      clearTimeout(timer);
      resolveDisplay(undefined);
    });
  });
  if (!display) {
    xvfb.kill();
    throw new Error('no X display for the run: scripts/xvfb did not start one');
  }
  env.DISPLAY = display;
  return xvfb;
}

// The desktop's default handler for http(s), mailto: and tel:, seen by GIO through the
// XDG folders of the throwaway home: it appends each URL it gets to a file.
function installRecordingBrowser(home: string, dataHome: string, configHome: string): string {
  const opened = join(home, 'opened-urls.txt');
  const bin = join(home, 'recording-browser');
  writeFileSync(bin, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(bin, 0o755);
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  writeFileSync(
    join(dataHome, 'applications', 'recording-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${bin} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n',
  );
  mkdirSync(configHome, { recursive: true });
  writeFileSync(
    join(configHome, 'mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}=recording-browser.desktop`).join('\n') +
      '\n',
  );
  return opened;
}

export interface Run {
  session: Session;
  home: string;
  env: NodeJS.ProcessEnv;
  /** The WebKitWebDriver process this run started, the program its child; in the Chromium lane, the lane host. */
  driverPid: number;
  /** URLs the default browser was asked to open so far. */
  openedUrls(): string[];
  /** Ends the program and the driver; keeps the home unless `discard`. */
  stop(discard?: boolean): Promise<void>;
}

export interface RunOptions {
  /** Reuse the home (and so the data folder) of an earlier run. */
  home?: string;
  env?: NodeJS.ProcessEnv;
  /** Chromium lane: keep Chromium's local-network checks on, whatever the deployment decides. */
  localNetworkChecks?: 'on';
}

/**
 * Remove a run's home folder. WebKit's helper processes may still be writing the profile as
 * they wind down, the longer on a loaded machine: a folder still busy after that is left in
 * the temporary folder, said on the console, rather than failing the scenario that ran.
 */
function discardHome(home: string): void {
  try {
    rmSync(home, { recursive: true, force: true, maxRetries: 25, retryDelay: 200 });
  } catch (error) {
    console.warn(`left ${home}: ${(error as Error).message}`);
  }
}

export async function startApp(options: RunOptions = {}): Promise<Run> {
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'tavrin-e2e-'));
  const dataHome = join(home, '.local/share');
  const configHome = join(home, '.config');
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: configHome,
    XDG_CACHE_HOME: join(home, '.cache'),
    ...options.env,
  };
  const opened = installRecordingBrowser(home, dataHome, configHome);
  const openedUrls = () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);
  if (engine === 'chromium') {
    const view = await startChromiumView({ env, home, localNetworkChecks: options.localNetworkChecks });
    return {
      session: view.session,
      home,
      env,
      driverPid: view.host.process.pid!,
      openedUrls,
      async stop(discard = false) {
        await view.stop();
        if (discard) discardHome(home);
      },
    };
  }
  const display = await startDisplay(env);

  const port = await freePort();
  // The program's own output goes to the driver's: keep it with the run.
  const driver = startProcess('WebKitWebDriver', [`--port=${port}`], env, join(home, 'program.log'));
  const driverUrl = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${driverUrl}/status`)).ok, 'WebKitWebDriver', 10000);

  const session = await WebDriverSession.create(driverUrl, {
    browserName: 'tavrin',
    'webkitgtk:browserOptions': { binary: program, args: [] },
  });
  await session.setTimeouts({ script: 30000, pageLoad: 30000 });
  await waitFor(async () => (await session.url()).startsWith(appOrigin), 'the start page');

  return {
    session,
    home,
    env,
    driverPid: driver.pid!,
    openedUrls,
    async stop(discard = false) {
      await session.close();
      driver.kill();
      display?.kill();
      if (discard) discardHome(home);
    },
  };
}
