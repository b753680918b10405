// Screenshots of the real program (build/e2e/tavrin) against the sandbox's demo data, for
// the README: signs in as a user of the demo organisation, opens each view in turn, waits
// for its rows, and writes the web view's picture to docs/screenshots/<name>.png.

import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { repo, startApp } from '../e2e/lib/harness.ts';
import { clearFaults, demoPassword } from '../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView } from '../e2e/lib/session.ts';
import { waitFor, type Session } from '../e2e/lib/webdriver.ts';

const user = 'claire.martin@martin-immobilier.test';
const folder = join(repo, 'docs/screenshots');

interface Shot {
  name: string;
  route: string;
  theme: 'dark' | 'light';
  /** What shows that the view has drawn its data. */
  ready: string;
}

const shots: Shot[] = [
  { name: 'feed-dark', route: '/feed', theme: 'dark', ready: '.feed-row-title' },
  { name: 'feed-light', route: '/feed', theme: 'light', ready: '.feed-row-title' },
  { name: 'rental-payments', route: '/rental/payments', theme: 'dark', ready: '.rental-cards' },
  { name: 'calendar-light', route: '/calendar', theme: 'light', ready: '.calendar-chip' },
];

async function take(session: Session, env: NodeJS.ProcessEnv, shot: Shot): Promise<void> {
  // The theme is switched as a user would, with the rail's button.
  await session.execute(
    `if (document.documentElement.dataset.theme !== arguments[1]) document.querySelector('.right-rail .rail-button').click();
     location.hash = arguments[0];`,
    shot.route,
    shot.theme,
  );
  await waitFor(async () => (await session.findAll(shot.ready)).length > 0, `${shot.name}: ${shot.ready}`, 30000);
  // The pointer, left where the sign-in button was, would show a hover highlight.
  execFileSync('xdotool', ['mousemove', '1599', '999'], { env });
  // Let fonts, icons and transitions settle before the picture.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const file = join(folder, `${shot.name}.png`);
  writeFileSync(file, await session.screenshot());
  console.log(file);
}

await clearFaults();
const run = await startApp();
try {
  const { session } = run;
  await signInThroughView(session, user, demoPassword);
  await waitFor(async () => ((await readCounts(session))?.payments ?? 0) > 0, 'the first rents', 120000);
  for (const shot of shots) await take(session, run.env, shot);
} finally {
  await run.stop(true);
}
