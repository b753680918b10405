// What a browser does and a desktop program does not, in the real window and through the
// X server's own input (WebDriver's clicks never reach GTK's context menu): no context menu
// outside fields and selected text, no link followed or opened in a new window by a middle
// click or a click with Ctrl or Shift, and nothing dropped on the page followed.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';
import { appOrigin, repo, startApp, type Run } from '../lib/harness.ts';
import { waitFor } from '../lib/webdriver.ts';

const xdotool = (run: Run, ...args: string[]) => execFileSync('xdotool', args, { env: run.env }).toString().trim();

// The program's windows the X server shows: the main window, and a context menu while one
// is open (GTK maps it as a window of its own).
function shownWindows(run: Run): number {
  try {
    return xdotool(run, 'search', '--onlyvisible', '--maxdepth', '1', '--class', 'tavrin').split('\n').length;
  } catch {
    return 0; // xdotool answers 1 when nothing matches
  }
}

/** Clicks the middle of the element `css` with a mouse button (1 primary, 2 middle, 3 secondary), holding `keys`. */
async function clickAt(run: Run, css: string, button: number, keys: string[] = []): Promise<void> {
  const [x, y] = await run.session.execute<[number, number]>(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    css,
  );
  const window = xdotool(run, 'search', '--onlyvisible', '--name', '^TAVRIN$').split('\n')[0];
  xdotool(run, 'mousemove', '--window', window, String(x), String(y));
  for (const key of keys) xdotool(run, 'keydown', key);
  xdotool(run, 'click', String(button));
  for (const key of keys.reverse()) xdotool(run, 'keyup', key);
}

/**
 * Drags `uri` from a window of its own (e2e/lib/drag-source.py, beside the program's
 * window) onto the page at the element `css`, as a pointer would.
 */
async function dropOn(run: Run, css: string, uri: string): Promise<void> {
  const source = spawn('/usr/bin/python3', [join(repo, 'e2e/lib/drag-source.py'), '1520', '20', uri], {
    env: run.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  try {
    await new Promise((ready) => source.stdout.once('data', ready));
    const [x, y] = await run.session.execute<[number, number]>(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return [Math.round(r.left + r.width / 2) + window.screenX, Math.round(r.top + r.height / 2) + window.screenY];`,
      css,
    );
    xdotool(run, 'mousemove', '1550', '50');
    xdotool(run, 'mousedown', '1');
    // GTK starts a drag once the pointer has moved far enough, then follows it step by step.
    for (let step = 1; step <= 10; step++) {
      xdotool(run, 'mousemove', String(Math.round(1550 + ((x - 1550) * step) / 10)), String(Math.round(50 + ((y - 50) * step) / 10)));
      await sleep(50);
    }
    await sleep(300);
    xdotool(run, 'mouseup', '1');
    await sleep(1000);
  } finally {
    source.kill();
  }
}

describe('browser gestures', () => {
  let run: Run;
  before(async () => {
    run = await startApp();
    await run.session.execute(`
      document.body.insertAdjacentHTML('beforeend', \`
        <div id="gestures" style="position:fixed;left:120px;top:120px;z-index:9;display:grid;gap:16px;padding:20px;background:#222">
          <p id="plain">Texte de la page</p>
          <a id="inside" href="#/gesture-target">Vers une vue</a>
          <a id="outside" href="https://www.tavrin.fr/aide">Aide</a>
          <input id="field" value="Rendez-vous propriétaire" />
        </div>\`);`);
  });
  after(async () => {
    await run?.stop(true);
  });

  it('opens no context menu on the page or a link, and the editing menu in a field', async () => {
    const windows = shownWindows(run);
    assert.ok(windows > 0, 'the program window is seen');
    for (const css of ['#plain', '#inside']) await clickAt(run, css, 3);
    await sleep(500);
    assert.equal(shownWindows(run), windows, 'no menu outside fields');

    await clickAt(run, '#field', 3);
    await waitFor(async () => shownWindows(run) === windows + 1, 'the editing menu of the field');
    // For a person to look at: the menu's four French items.
    mkdirSync(join(repo, 'build/shots'), { recursive: true });
    execFileSync('import', ['-window', 'root', join(repo, 'build/shots/context-menu.png')], { env: run.env });
    xdotool(run, 'key', 'Escape');
    await waitFor(async () => shownWindows(run) === windows, 'the menu closed');
  });

  it('follows no link on a middle click or a click with Ctrl or Shift, and opens no window', async () => {
    const { session } = run;
    const start = await session.url();
    const windows = shownWindows(run);
    for (const css of ['#inside', '#outside']) {
      await clickAt(run, css, 2);
      await clickAt(run, css, 1, ['ctrl']);
      await clickAt(run, css, 1, ['shift']);
    }
    await sleep(500);
    assert.equal(await session.url(), start);
    assert.deepEqual(run.openedUrls(), []);
    assert.equal(shownWindows(run), windows);
    // A plain click still goes where the link says: the gestures above were refused, not lost.
    await clickAt(run, '#inside', 1);
    await waitFor(async () => (await session.url()).endsWith('#/gesture-target'), 'the plain click');
    assert.ok((await session.url()).startsWith(appOrigin));

  });

  it('follows nothing dropped on the page: files go to the host, links nowhere', async () => {
    const { session } = run;
    await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__drops = [];
      const drops = window.__TAVRIN__.channel((message) => window.__drops.push(message.payload.paths));
      window.__TAVRIN__.invoke('plugin:event|listen', { event: 'drag-drop', target: { kind: 'Any' }, handler: drops }).then(done);`);
    const start = await session.url();
    const file = join(run.home, 'bail.pdf');
    writeFileSync(file, '%PDF-1.4\n');
    await dropOn(run, '#plain', `file://${file}`);
    await dropOn(run, '#plain', `${appOrigin}/#/dropped`);
    await dropOn(run, '#plain', 'https://www.tavrin.fr/aide');
    assert.equal(await session.url(), start);
    assert.deepEqual(await session.execute('return window.__drops;'), [[file]]);
    assert.deepEqual(run.openedUrls(), []);
  });
});
