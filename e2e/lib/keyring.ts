// A session bus of its own with a keyring that has no login collection, as on a desktop
// whose keyring was never set up: the Secret Service answers, and storing anything waits
// for a prompt that never ends. Only a program given `env` uses it.

import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { waitFor } from './webdriver.ts';

const run = promisify(execFile);

export interface UnusableKeyring {
  /** What the program's environment needs to use this bus. */
  env: NodeJS.ProcessEnv;
  stop(): void;
}

export async function startKeyringWithoutLoginCollection(): Promise<UnusableKeyring> {
  const home = mkdtempSync(join(tmpdir(), 'tavrin-keyring-'));
  const bus: ChildProcess = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise<string>((resolve, reject) => {
    let text = '';
    bus.stdout!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve(text.split('\n')[0]!.trim());
    });
    bus.on('exit', () => reject(new Error('dbus-daemon ended before it gave its address')));
  });
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--components=secrets'], {
    env: { ...env, HOME: home, XDG_DATA_HOME: home, XDG_RUNTIME_DIR: home },
    stdio: 'ignore',
  });
  await waitFor(async () => {
    const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
      'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'], { env });
    return stdout.includes('boolean true');
  }, 'the keyring on its bus', 10000);
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    stop() {
      keyring.kill();
      bus.kill();
      rmSync(home, { recursive: true, force: true });
    },
  };
}
