// Accessibility checked by axe-core in the real program: the login view and every route
// the module bar and the side panels lead to, in both themes, hold no violation of impact
// "serious" or "critical". Colour contrast is the one exception, and only where both
// colours are fixed colour tokens of the theme: those pairs are listed below with the
// ratio they measure, so that a pair of our own making never hides among them.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { buttonsWithoutWords, seriousViolations, type AxeNode, type AxeViolation } from '../lib/axe.ts';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { loginViewShown, signInThroughView, waitForCounts } from '../lib/session.ts';
import { setTheme, type Theme } from '../lib/theme.ts';
import { KEY, waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';

/** Text token on background token, in a theme, below the contrast WCAG AA asks for, as the colour table fixes them. */
interface TokenPair {
  theme: Theme;
  text: string;
  background: string;
  /** The background seen through a tint of this token at this share, as the colour table draws it. */
  tint?: { token: string; share: number };
  ratio: number;
}

const FIXED_PAIRS: TokenPair[] = [
  // Hints, headings of panels, the status bar, the search field's label: text-tertiary.
  { theme: 'dark', text: 'text-tertiary', background: 'bg0', ratio: 3.63 },
  { theme: 'dark', text: 'text-tertiary', background: 'bg1', ratio: 3.4 },
  { theme: 'dark', text: 'text-tertiary', background: 'bg2', ratio: 3.17 },
  { theme: 'dark', text: 'text-tertiary', background: 'bg3', ratio: 2.76 },
  { theme: 'light', text: 'text-tertiary', background: 'bg0', ratio: 4.47 },
  { theme: 'light', text: 'text-tertiary', background: 'bg1', ratio: 4.22 },
  { theme: 'light', text: 'text-tertiary', background: 'bg3', ratio: 3.9 },
  // The current tab or entry, accent text on bg3; the login header.
  { theme: 'dark', text: 'accent', background: 'bg3', ratio: 3.53 },
  { theme: 'light', text: 'accent', background: 'bg3', ratio: 3.06 },
  { theme: 'light', text: 'accent', background: 'bg0', ratio: 3.5 },
  // Errors and what is owed, in critical.
  { theme: 'dark', text: 'critical', background: 'bg2', ratio: 4.07 },
  { theme: 'light', text: 'critical', background: 'bg0', ratio: 3.48 },
  { theme: 'light', text: 'critical', background: 'bg2', ratio: 3.76 },
  // The waiting count and the e-mail channel, in syncing.
  { theme: 'dark', text: 'syncing', background: 'bg3', ratio: 3.64 },
  { theme: 'light', text: 'syncing', background: 'bg0', ratio: 3.4 },
  { theme: 'light', text: 'syncing', background: 'bg3', ratio: 2.97 },
  // Status words in the light theme: positive, warning, high.
  { theme: 'light', text: 'positive', background: 'bg0', ratio: 2.34 },
  { theme: 'light', text: 'positive', background: 'bg1', ratio: 2.21 },
  { theme: 'light', text: 'warning', background: 'bg0', ratio: 1.98 },
  { theme: 'light', text: 'high', background: 'bg0', ratio: 2.59 },
  // The feed's channels and priorities, on a row (bg0) and on the selected row (bg3): which
  // ones show depends on the items of the moment.
  { theme: 'dark', text: 'channel-sms', background: 'bg0', ratio: 4.15 },
  { theme: 'dark', text: 'channel-sms', background: 'bg3', ratio: 3.16 },
  { theme: 'dark', text: 'critical', background: 'bg3', ratio: 3.56 },
  { theme: 'light', text: 'channel-call', background: 'bg3', ratio: 2.05 },
  { theme: 'light', text: 'channel-incident', background: 'bg3', ratio: 2.26 },
  { theme: 'light', text: 'warning', background: 'bg3', ratio: 1.73 },
  { theme: 'light', text: 'channel-sms', background: 'bg0', ratio: 3.92 },
  { theme: 'light', text: 'channel-sms', background: 'bg3', ratio: 3.42 },
  { theme: 'light', text: 'channel-whatsapp', background: 'bg0', ratio: 2.3 },
  { theme: 'light', text: 'channel-whatsapp', background: 'bg3', ratio: 2.01 },
  { theme: 'light', text: 'critical', background: 'bg3', ratio: 3.04 },
  // A contact's initials and the "Officiel" badge: the accent on its own tint at 15 %.
  { theme: 'dark', text: 'accent', background: 'bg0', tint: { token: 'accent', share: 0.15 }, ratio: 3.88 },
  { theme: 'dark', text: 'accent', background: 'bg1', tint: { token: 'accent', share: 0.15 }, ratio: 3.59 },
  { theme: 'light', text: 'accent', background: 'bg0', tint: { token: 'accent', share: 0.15 }, ratio: 2.97 },
  { theme: 'light', text: 'accent', background: 'bg1', tint: { token: 'accent', share: 0.15 }, ratio: 2.82 },
  // The calendar's days of another month: tertiary numbers on a half-transparent bg1.
  { theme: 'dark', text: 'text-tertiary', background: 'bg0', tint: { token: 'bg1', share: 0.5 }, ratio: 3.52 },
  { theme: 'light', text: 'text-tertiary', background: 'bg0', tint: { token: 'bg1', share: 0.5 }, ratio: 4.34 },
];

/** Every --color-* token of the theme in effect, by its value as #rrggbb. */
const tokensByValue = (session: Session) =>
  session.execute<Record<string, string[]>>(
    `const style = getComputedStyle(document.documentElement);
     const probe = document.createElement('span');
     document.body.append(probe);
     const found = {};
     for (const sheet of document.styleSheets) for (const rule of sheet.cssRules) {
       if (!rule.style) continue;
       for (const name of rule.style) if (name.startsWith('--color-')) found[name.slice(8)] = true;
     }
     const byValue = {};
     for (const token of Object.keys(found)) {
       probe.style.color = 'var(--color-' + token + ')';
       const [r, g, b] = getComputedStyle(probe).color.match(/\\d+/g).map(Number);
       const hex = '#' + [r, g, b].map((n) => n.toString(16).padStart(2, '0')).join('');
       (byValue[hex] ??= []).push(token);
     }
     probe.remove();
     return byValue;`,
  );

const channels = (hex: string) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));

/** `over` seen through `tint` at `share`, as #rrggbb. */
function tinted(tint: string, share: number, over: string): string {
  const [a, b] = [channels(tint), channels(over)];
  return '#' + a.map((c, i) => Math.round(c * share + b[i]! * (1 - share)).toString(16).padStart(2, '0')).join('');
}

const near = (x: string, y: string) => channels(x).every((c, i) => Math.abs(c - channels(y)[i]!) <= 2);

/** A contrast finding the colour table itself accounts for, at the ratio listed. */
function fixedPair(node: AxeNode, theme: Theme, tokens: Record<string, string[]>): TokenPair | undefined {
  const text = tokens[node.fgColor ?? ''] ?? [];
  const background = tokens[node.bgColor ?? ''] ?? [];
  const valueOf = (token: string) => Object.keys(tokens).find((hex) => tokens[hex]!.includes(token));
  const backgroundIs = (p: TokenPair) => {
    if (!p.tint) return background.includes(p.background);
    const [tint, over] = [valueOf(p.tint.token), valueOf(p.background)];
    return tint !== undefined && over !== undefined && node.bgColor !== undefined && near(node.bgColor, tinted(tint, p.tint.share, over));
  };
  return FIXED_PAIRS.find(
    (p) => p.theme === theme && text.includes(p.text) && backgroundIs(p) && Math.abs((node.contrastRatio ?? 0) - p.ratio) < 0.015,
  );
}

/** Waits until the view has drawn what it loads: nothing "Chargement…", every icon in. */
const settled = (session: Session) =>
  waitFor(
    () =>
      session.execute<boolean>(
        `return document.querySelectorAll('.icon-pending').length === 0 && !document.body.innerText.includes('Chargement…');`,
      ),
    'the view drawn',
    20000,
  ).catch(() => undefined);

/** The findings of one screen that nothing excuses, as lines to read. */
async function findings(session: Session, where: string, theme: Theme): Promise<string[]> {
  const tokens = await tokensByValue(session);
  const lines: string[] = [];
  for (const violation of await seriousViolations(session)) {
    const nodes = violation.id === 'color-contrast' ? violation.nodes.filter((n) => !fixedPair(n, theme, tokens)) : violation.nodes;
    for (const node of nodes) lines.push(describeFinding(where, theme, violation, node, tokens));
  }
  // A glyph is no name: "✕" is read out as "multiplication".
  for (const button of await buttonsWithoutWords(session)) lines.push(`${where} [${theme}] a button named without words: ${button}`);
  return lines;
}

function describeFinding(where: string, theme: Theme, violation: AxeViolation, node: AxeNode, tokens: Record<string, string[]>): string {
  const colours = node.fgColor
    ? ` ${node.fgColor} (${tokens[node.fgColor]?.join('/') ?? '?'}) on ${node.bgColor} (${tokens[node.bgColor ?? '']?.join('/') ?? '?'}) ${node.contrastRatio}:1`
    : '';
  return `${where} [${theme}] ${violation.id} (${violation.impact}): ${node.target}${colours} — ${node.html}`;
}

/** The routes the module bar and the side panels lead to, followed as a user would. */
async function everyRoute(session: Session): Promise<string[]> {
  const routes = new Set<string>();
  const modules = await session.findAll('.module-button');
  for (const button of modules) {
    await session.click(button);
    await settled(session);
    routes.add(await session.execute<string>('return location.hash.slice(1);'));
    for (const href of await session.execute<string[]>(`return [...document.querySelectorAll('.side-panel-link')].map((a) => a.getAttribute('href'));`)) {
      routes.add(href.slice(1));
    }
  }
  return [...routes];
}

describe('accessibility', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('finds nothing serious on the login view in either theme', async () => {
    const { session } = run;
    await waitFor(() => loginViewShown(session), 'the login view');
    const found: string[] = [];
    for (const theme of ['dark', 'light'] as const) {
      // Before sign-in no control sets the theme: the stored one of the last user shows.
      await session.execute('document.documentElement.dataset.theme = arguments[0];', theme);
      await settled(session);
      found.push(...(await findings(session, 'login', theme)));
    }
    await session.execute(`document.documentElement.dataset.theme = 'dark';`);
    assert.equal(found.length, 0, `\n${found.join('\n')}`);
  });

  it('finds nothing serious on any route in either theme', async () => {
    const { session } = run;
    await signInThroughView(session, claire, demoPassword);
    await waitForCounts(session, (c) => c.items > 0 && c.leases > 0, 'the replica’s rows', 60000);
    const routes = await everyRoute(session);
    assert.ok(routes.length >= 17, routes.join(' '));
    const found: string[] = [];
    for (const theme of ['dark', 'light'] as const) {
      await setTheme(session, theme);
      for (const route of routes) {
        await session.execute('location.hash = arguments[0];', route);
        await waitFor(async () => (await session.execute<string>('return location.hash.slice(1);')) === route, route);
        await settled(session);
        found.push(...(await findings(session, route, theme)));
      }
    }
    assert.equal(found.length, 0, `\n${found.join('\n')}`);
  });

  it('finds nothing serious in the dialogs and the search palette in either theme', async () => {
    const { session } = run;
    // [where, route, what opens it, what shows it open]
    const overlays = [
      ['search palette', '/feed', '.titlebar-search', '.palette'],
      ['receipt dialog', '/rental/receipts', '.rental-receipt .rental-button', '.rental-dialog'],
      ['new contact', '/contacts', '.contacts-button-accent', '[role="dialog"]'],
      ['new vault entry', '/vault', '.vault-add', '[role="dialog"]'],
    ] as const;
    const found: string[] = [];
    for (const theme of ['dark', 'light'] as const) {
      await setTheme(session, theme);
      for (const [where, route, opener, open] of overlays) {
        await session.execute('location.hash = arguments[0];', route);
        await session.click(await waitFor(() => session.find(opener), `what opens the ${where}`, 20000));
        await waitFor(() => session.find(open), `the ${where}`, 20000);
        await settled(session);
        found.push(...(await findings(session, where, theme)));
        await session.press(KEY.Escape);
        await waitFor(async () => (await session.findAll(open)).length === 0, `the ${where} closed`);
      }
    }
    assert.equal(found.length, 0, `\n${found.join('\n')}`);
  });

  it('has the undo toast’s live region in the page, empty, before any removal, so that the notice is read out', async () => {
    const { session } = run;
    for (const route of ['/documents', '/vault', '/chat', '/contacts', '/syndic/buildings']) {
      await session.execute('location.hash = arguments[0];', route);
      const region = await waitFor(
        () => session.execute<{ text: string } | null>(`const region = document.querySelector('.undo-toast-region[aria-live="polite"]'); return region && { text: region.textContent };`),
        `the live region on ${route}`,
      );
      assert.equal(region?.text, '', route);
    }
  });
});
