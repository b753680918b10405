// Updates end to end: the sandbox's update server publishes a release; the program checks
// at start, downloads, verifies the signature, replaces itself and starts again — or, for
// a tampered package, installs nothing. The program runs on its own here (no WebDriver):
// a driven program could not follow its own restart.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, describe, it } from 'node:test';
import { repo } from '../lib/harness.ts';
import { control } from '../lib/sandbox.ts';
import { waitFor } from '../lib/webdriver.ts';

const current = join(repo, 'build/tavrin');
const next = join(repo, 'build/next/tavrin');
// build/next/tavrin is built as version 0.1.99 (src/main/CMakeLists.txt).
const nextVersion = '0.1.99';

const digest = (file: string) => createHash('sha256').update(readFileSync(file)).digest('hex');

interface Installed {
  home: string;
  program: string;
  log(): string;
}

// A copy of the current program in a folder of its own, started with a throwaway home.
function startInstalled(): Installed {
  const home = mkdtempSync(join(tmpdir(), 'tavrin-update-'));
  const program = join(home, 'app', 'tavrin');
  execFileSync('mkdir', ['-p', join(home, 'app')]);
  copyFileSync(current, program);
  execFileSync('chmod', ['755', program]);
  const dataHome = join(home, '.local/share');
  const child = spawn(program, [], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: join(home, '.cache') },
    stdio: 'ignore',
    detached: true,
  });
  child.unref();
  const logFile = join(dataHome, 'com.tavrin.app/logs/TAVRIN.log');
  return { home, program, log: () => (existsSync(logFile) ? readFileSync(logFile, 'utf8') : '') };
}

function running(program: string): boolean {
  try {
    execFileSync('pgrep', ['-f', program]);
    return true;
  } catch {
    return false;
  }
}

// Ends the program, including one that a restart brings back meanwhile, then removes its home.
async function stop(installed: Installed): Promise<void> {
  for (let i = 0; i < 50 && running(installed.program); i++) {
    try {
      execFileSync('pkill', ['-f', installed.program]);
    } catch {
      /* gone meanwhile */
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // WebKit's helper processes may still be writing the profile as they wind down.
  rmSync(installed.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

describe('updates', () => {
  let installed: Installed | undefined;
  afterEach(async () => {
    if (installed) await stop(installed);
    installed = undefined;
  });
  after(async () => {
    await control('DELETE', '/updates');
  });

  it('downloads, verifies and installs a published release, which then runs', async () => {
    await control('POST', '/updates/publish', { version: nextVersion, file: next });
    installed = startInstalled();
    const app = installed;
    await waitFor(async () => app.log().includes(`[updater][INFO] version ${nextVersion} installed`), 'the installation', 60000);
    await waitFor(async () => app.log().includes(`[app][INFO] TAVRIN ${nextVersion} starting`), 'the new version starting', 30000);
    assert.equal(digest(app.program), digest(next));
    // The new version finds nothing newer than itself.
    await new Promise((r) => setTimeout(r, 3000));
    assert.equal(app.log().match(/\[app\]\[INFO\] TAVRIN \S+ starting/g)?.length, 2);
  });

  it('refuses a tampered package and installs nothing', async () => {
    await control('POST', '/updates/publish', { version: nextVersion, file: next, tamper: true });
    installed = startInstalled();
    const app = installed;
    const before = digest(app.program);
    await waitFor(async () => app.log().includes(`[updater][ERROR] refused the package of version ${nextVersion}`), 'the refusal', 60000);
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(digest(app.program), before);
    assert.doesNotMatch(app.log(), /installed/);
    assert.equal(app.log().match(/\[app\]\[INFO\] TAVRIN \S+ starting/g)?.length, 1);
  });
});
