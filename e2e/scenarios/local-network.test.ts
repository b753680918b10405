// Chromium's Local Network Access checks (the Windows web view's engine): the program turns
// them off for a deployment on the local network, as the sandbox's. Kept on, the page's own
// sync stream to the loopback sandbox is refused; the page then says why it cannot connect,
// while everything that goes through the host still works.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { engine, startApp, type Run } from '../lib/harness.ts';
import { demoPassword } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor } from '../lib/webdriver.ts';

const unreachable =
  'Le serveur de synchronisation ne peut pas être joint depuis l’application : réseau, pare-feu ou accès au réseau local refusé par le navigateur intégré';

describe('local-network checks left on', { skip: engine !== 'chromium' && 'Chromium’s own checks: the Chromium lane only' }, () => {
  let run: Run;
  before(async () => {
    run = await startApp({ localNetworkChecks: 'on' });
  });
  after(async () => {
    await run?.stop(true);
  });

  it('signs in through the host, then says why the sync stream cannot be opened', async () => {
    const { session } = run;
    await signInThroughView(session, 'claire.martin@martin-immobilier.test', demoPassword);
    await waitFor(() => session.find('footer.status-bar'), 'the signed-in layout', 30000);
    const reason = await waitFor(
      () => session.execute<string | null>(`return document.querySelector('.status-reason')?.textContent ?? null;`),
      'the reason in the status bar',
      30000,
    );
    assert.equal(reason, unreachable);
    const bar = await session.execute<string>(`return document.querySelector('footer.status-bar').innerText;`);
    assert.match(bar, /Hors ligne/);
    assert.match(bar, /Martin & Associés Immobilier/, 'the organisation came through the host');
  });
});
