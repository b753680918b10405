import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { replicaSyncedOnce } from '../../testing/syncStatus';
import type { LiveQueryState } from '../../core/live';
import type { PublicSessionState } from '../../core/session';
import type { Incident } from './incidents';
import { liveBearer } from '../../testing/bearer';

const fake = vi.hoisted(() => ({ live: { state: 'loading' } as unknown, session: { status: 'anon' } as unknown, statements: [] as string[] }));
vi.mock(import('../../core/live'), async (original) => ({
  ...(await original()),
  useLiveQuery: ((sql: string) => {
    fake.statements.push(sql);
    return fake.live;
  }) as never,
}));
vi.mock(import('../../core/session'), async (original) => ({ ...(await original()), usePublicSession: (() => fake.session) as never }));
vi.mock(import('../../core/queue'), async (original) => ({ ...(await original()), enqueue: vi.fn() }));
vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, post: vi.fn() } };
});

const { enqueue, dispatchIntent } = await import('../../core/queue');
const { api } = await import('../../core/api');
const { acmeAstreinteModule } = await import('./index');
// The catalog registers the record's intent, as at every start.
(await import('../../core/catalog')).createCatalog().register(acmeAstreinteModule);
const { OnCallView } = await import('./OnCallView');

const show = (live: LiveQueryState<Incident>, session: PublicSessionState = { status: 'anon' }) => {
  fake.live = live;
  fake.session = session;
  return render(<OnCallView />);
};
const incident = (id: string, fields: Partial<Incident> = {}): Incident => ({ id, title: `Fuite ${id}`, sender_name: 'M. Leroy', created_at: '2025-03-03T09:00:00.000Z', ...fields });

beforeEach(() => {
  replicaSyncedOnce();
  vi.clearAllMocks();
  vi.mocked(enqueue).mockResolvedValue(undefined);
  vi.mocked(api.post).mockResolvedValue({});
});
afterEach(() => vi.useRealTimers());

describe('on-call view', () => {
  it.each([
    ['loading', { state: 'loading' }, 'Chargement…'],
    ['failed', { state: 'error', error: new Error('no such column: snoozed_until') }, 'Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous'],
    ['empty', { state: 'ready', rows: [] }, 'Aucun incident ouvert'],
  ] as const)('says so when %s', (_, live, text) => {
    show(live as LiveQueryState<Incident>);
    expect(screen.getByText(text)).toBeTruthy();
    // Only a failure offers to watch the statement again.
    expect(screen.queryByRole('button', { name: 'Réessayer' }) !== null).toBe(live.state === 'error');
  });

  it('names the person on call only while signed in', () => {
    const session = { status: 'authed', session: { userId: 'u', tenantId: 't', email: 'claire.martin@martin-immobilier.test', roles: [] } } satisfies PublicSessionState;
    const { unmount } = show({ state: 'ready', rows: [] }, session);
    expect(screen.getByText('De garde : claire.martin@martin-immobilier.test')).toBeTruthy();
    unmount();
    show({ state: 'ready', rows: [] });
    expect(screen.getByText('Tour de garde')).toBeTruthy();
    expect(screen.queryByText(/De garde/)).toBeNull();
  });

  it('postpones to tomorrow 08:00 local on each click, without touching the list', () => {
    process.env.TZ = 'Europe/Paris';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-03-03T23:30:00.000Z')); // 00:30 on 4 March in Paris
    show({ state: 'ready', rows: [incident('a'), incident('b', { sender_name: null })] });
    expect([...document.querySelectorAll('.oncall-byline')].map((line) => line.textContent)).toEqual(['M. Leroy · il y a 14 h', 'il y a 14 h']);
    const later = screen.getAllByTitle('Repris demain matin — envoyé au retour du réseau')[1]!;
    fireEvent.click(later);
    fireEvent.click(later);
    const queued = ['acme-astreinte.snooze', { id: 'b', until: '2025-03-05T07:00:00.000Z' }];
    expect(vi.mocked(enqueue).mock.calls).toEqual([queued, queued]);
    expect(document.querySelectorAll('.oncall-row')).toHaveLength(2);
  });

  it('carries its intent out under its own name, the id as one path segment, with the intent’s key and session', async () => {
    const delivery = { idempotencyKey: 'row-1', bearer: liveBearer() };
    await dispatchIntent('acme-astreinte.snooze', { id: 'inc/1', until: '2025-03-05T07:00:00.000Z' }, delivery);
    expect(vi.mocked(api.post).mock.calls).toEqual([['/api/v1/items/inc%2F1/snooze', { until: '2025-03-05T07:00:00.000Z' }, delivery]]);
    expect(acmeAstreinteModule.navItems.map((n) => n.route)).toEqual(acmeAstreinteModule.routes.map((r) => r.path));
  });
});
