// What a browser does and a desktop program does not, in the real window and through the
// X server's own input (WebDriver's clicks never reach GTK's context menu): no context menu
// outside fields and selected text, and no link followed or opened in a new window by a
// middle click or a click with Ctrl or Shift.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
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
});
