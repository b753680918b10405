// The desktop's notification service as the scenarios and the benchmark see it: a stand-in
// that owns org.freedesktop.Notifications on the run's session bus and tells each
// notification it is asked to show; and a second X window that takes the focus from the
// program's, as when the user works in another application.

import { spawn, type ChildProcess } from 'node:child_process';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { repo } from './harness.ts';
import { waitFor } from './webdriver.ts';

const run = promisify(execFile);

export interface Shown {
  id: number;
  app: string;
  summary: string;
  body: string;
  actions: string[];
  /** When the service received the request (milliseconds since the epoch). */
  at_ms: number;
}

export interface NotificationService {
  /** Every notification shown so far, in order. */
  shown: Shown[];
  /** The first one shown with this title, waited for. */
  waitForTitle(title: string, timeoutMs?: number): Promise<Shown>;
  /** As the user clicking the notification. */
  click(id: number): void;
  stop(): void;
}

export async function startNotificationService(env: NodeJS.ProcessEnv = process.env): Promise<NotificationService> {
  const service: ChildProcess = spawn(join(repo, 'build/testing/fake-notification-service'), [], {
    env,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const shown: Shown[] = [];
  let ready = false;
  createInterface({ input: service.stdout! }).on('line', (line) => {
    if (line === 'ready') ready = true;
    else if (line.startsWith('{"actions"')) shown.push(JSON.parse(line) as Shown);
  });
  await waitFor(async () => ready, 'the notification service on the session bus', 10000);
  return {
    shown,
    waitForTitle: (title, timeoutMs = 30000) =>
      waitFor(async () => shown.find((n) => n.summary === title) ?? null, `the notification "${title}"`, timeoutMs) as Promise<Shown>,
    click: (id) => service.stdin!.write(`click ${id}\n`),
    stop: () => service.kill(),
  };
}

export interface OtherWindow {
  /** Gives the other window the focus. */
  focus(): Promise<void>;
  close(): void;
}

/** A small window of another program on the same display. */
export async function openOtherWindow(env: NodeJS.ProcessEnv = process.env): Promise<OtherWindow> {
  const other = spawn('xeyes', ['-geometry', '120x120+0+0'], { env, stdio: 'ignore' });
  const id = await waitFor(async () => {
    // xeyes names no process id on its window: found by its class.
    const found = await run('xdotool', ['search', '--onlyvisible', '--class', 'xeyes'], { env }).catch(() => null);
    return found?.stdout.trim().split('\n')[0] || null;
  }, 'the other window', 10000);
  return {
    focus: async () => {
      await run('xdotool', ['windowfocus', '--sync', id!], { env });
    },
    close: () => other.kill(),
  };
}
