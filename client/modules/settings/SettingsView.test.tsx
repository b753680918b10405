import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn() } };
});
// The view must use the one sign-out of the session, the right rail's.
vi.mock('../../core/session', () => ({
  requestSignOut: vi.fn(() => Promise.resolve()),
  usePublicSession: () => ({ status: 'authed', session: { userId: 'u-claire', tenantId: 't1', email: 'claire@horizon.test', roles: [] } }),
}));

const { api, ApiError } = await import('../../core/api');
const { requestSignOut } = await import('../../core/session');
const { THEME_KEY, applyTheme, currentTheme } = await import('../../core/theme');
const { SettingsView } = await import('./SettingsView');

interface Pending {
  path: string;
  answer: (body: unknown) => Promise<void>;
  fail: (error: unknown) => Promise<void>;
}
let pending: Pending[] = [];

function take(path: string): Pending {
  const found = pending.find((p) => p.path === path);
  if (!found) throw new Error(`no request for ${path}; asked: ${pending.map((p) => p.path).join(', ')}`);
  pending = pending.filter((p) => p !== found);
  return found;
}

const CONFIG = '/api/v1/tenant/config';
const USAGE = '/api/v1/tenant/usage';
const config = { id: 't1', name: 'Syndic Horizon Atlantique', plan: 'Essentiel', email: 'accueil@horizon.test', phone: '', timezone: 'Europe/Paris' };
const usage = { users: { used: 3, max: 5 }, buildings: { used: 12, max: 10 }, storage_gb: { used: 0, max: 0 } };

const headings = () => [...document.querySelectorAll('.settings-heading')].map((h) => h.textContent);
const section = (name: string) => screen.getByRole('region', { name });
const themeButtons = () =>
  within(section('Apparence'))
    .getAllByRole('button')
    .map((b) => `${b.textContent}${b.getAttribute('aria-pressed') === 'true' ? ' (actif)' : ''}`);
const quotas = () =>
  [...document.querySelectorAll('.settings-quota')].map((q) => ({
    label: q.querySelector('.settings-quota-label')!.textContent,
    figures: q.querySelector('.settings-quota-figures')!.textContent,
    width: (q.querySelector('.settings-quota-fill') as HTMLElement).style.width,
    tone: q.querySelector('.settings-quota-critical') ? 'critical' : 'accent',
  }));

beforeEach(() => {
  vi.clearAllMocks();
  pending = [];
  vi.mocked(api.get).mockImplementation(
    (path: string) =>
      new Promise((resolve, reject) => {
        pending.push({ path, answer: (body) => act(async () => resolve(body)), fail: (error) => act(async () => reject(error)) });
      }),
  );
  applyTheme('dark');
});
afterEach(() => localStorage.clear());

describe('configuration view', () => {
  it('asks for both at once and shows the tenant and its usage once both came', async () => {
    render(<SettingsView />);
    expect(vi.mocked(api.get).mock.calls.map(([path]) => path).sort()).toEqual([CONFIG, USAGE]);
    expect(headings()).toEqual(['Apparence', 'Notifications', 'Session']);
    await take(USAGE).answer(usage);
    expect(headings()).toEqual(['Apparence', 'Notifications', 'Session']);
    await take(CONFIG).answer(config);
    expect(headings()).toEqual(['Apparence', 'Notifications', 'Tenant', 'Utilisation', 'Session']);
    expect([...section('Tenant').querySelectorAll('.settings-row')].map((r) => [r.querySelector('dt')!.textContent, r.querySelector('dd')!.textContent])).toEqual([
      ['Nom', 'Syndic Horizon Atlantique'], ['Offre', 'Essentiel'], ['Contact', 'accueil@horizon.test'], ['Fuseau', 'Europe/Paris'],
    ]);
    expect(quotas()).toEqual([
      { label: 'Utilisateurs', figures: '3 / 5', width: '60%', tone: 'accent' },
      { label: 'Immeubles', figures: '12 / 10', width: '100%', tone: 'critical' },
      { label: 'Stockage (Go)', figures: '0 / 0', width: '0%', tone: 'accent' },
    ]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    ['the usage', USAGE, CONFIG],
    ['the configuration', CONFIG, USAGE],
  ])('hides both tenant sections when %s fails, keeping theme and session, until "Réessayer" asks both again', async (_, failing, succeeding) => {
    render(<SettingsView />);
    await take(succeeding).answer(succeeding === CONFIG ? config : usage);
    await take(failing).fail(new ApiError(503, 'Service indisponible'));
    expect(screen.getByRole('alert').textContent).toContain('Service indisponible');
    expect(headings()).toEqual(['Apparence', 'Notifications', 'Session']);
    expect(api.get).toHaveBeenCalledTimes(2);
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(api.get).toHaveBeenCalledTimes(4);
  });

  it('shows an answer it cannot read as a failure', async () => {
    render(<SettingsView />);
    await take(CONFIG).answer(config);
    await take(USAGE).answer({ users: { used: 1, max: 5 } });
    expect(screen.getByRole('alert').textContent).toContain('Réponse du service illisible');
    expect(headings()).toEqual(['Apparence', 'Notifications', 'Session']);
  });

  it('keeps "Notifications sur ce poste" per user, on until turned off', async () => {
    localStorage.setItem('tavrin.notifications.u-autre', 'off');
    render(<SettingsView />);
    const toggle = within(section('Notifications')).getByRole('switch', { name: 'Notifications sur ce poste' });
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    expect(localStorage.getItem('tavrin.notifications.u-claire')).toBe('off');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    expect(localStorage.getItem('tavrin.notifications.u-autre')).toBe('off');
  });

  it('applies and stores the theme chosen, and follows a change made elsewhere while open', async () => {
    render(<SettingsView />);
    expect(themeButtons()).toEqual(['Sombre (actif)', 'Clair']);
    fireEvent.click(screen.getByRole('button', { name: 'Clair' }));
    expect(currentTheme()).toBe('light');
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(localStorage.getItem(THEME_KEY)).toBe('light');
    expect(themeButtons()).toEqual(['Sombre', 'Clair (actif)']);
    expect(screen.getByRole('button', { name: 'Clair' }).className).toContain('settings-theme-active');

    // The right rail's switch sets the same shared theme.
    act(() => applyTheme('dark'));
    expect(themeButtons()).toEqual(['Sombre (actif)', 'Clair']);
  });

  it('signs out at once through the session’s sign-out, before anything is loaded', () => {
    render(<SettingsView />);
    fireEvent.click(screen.getByRole('button', { name: 'Se déconnecter — efface les données locales' }));
    expect(requestSignOut).toHaveBeenCalledOnce();
  });
});
