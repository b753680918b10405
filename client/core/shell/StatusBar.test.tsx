import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { INITIAL_SYNC_STATUS, type SyncStatusView } from '../sync';
import { StatusBarView, type StatusBarInputs } from './StatusBar';
import { useNow, formatTime } from './clock';
import { SYNC_UNREACHABLE, syncIndicator } from './syncIndicator';

function status(fields: Partial<Omit<SyncStatusView, 'dataFlowStatus'>> & Partial<SyncStatusView['dataFlowStatus']> = {}): SyncStatusView {
  const { downloading = false, uploading = false, downloadError, ...top } = fields;
  return { ...INITIAL_SYNC_STATUS, ...top, dataFlowStatus: { downloading, uploading, ...(downloadError ? { downloadError } : {}) } };
}

// The sync SDK's own text for a stream that broke: English, never shown.
const streamDown = new Error('Remote peer closed with request in flight');
const SYNC_FAILED = 'Le service de synchronisation n’a pas pu être joint';
const PLAIN_TOOLTIP = 'Aucune clé de chiffrement n’a pu être obtenue : les données synchronisées sont enregistrées en clair sur ce poste';
const FIRST_SYNC = 'Première synchronisation : les données de l’organisation arrivent';
const WRITING = 'Les données reçues sont enregistrées dans la base locale ; elles s’afficheront ensuite';

describe('sync indicator', () => {
  // A replica complete once: what the bar says of the connection.
  const synced = (fields: Parameters<typeof status>[0] = {}) => status({ hasSynced: true, ...fields });
  it.each([
    ['connected, nothing to exchange', synced({ connected: true }), null, 'synced', 'Connecté', 'Connecté au serveur de synchronisation', null],
    ['connecting wins over busy', synced({ connecting: true, downloading: true }), 'refusé', 'syncing', 'Connexion…', 'Échange de données avec le serveur en cours', null],
    ['connecting alone', synced({ connecting: true }), null, 'syncing', 'Connexion…', 'Hors ligne — les données locales restent lisibles', null],
    ['downloading while connected', synced({ connected: true, downloading: true }), null, 'syncing', 'Synchronisation…', 'Échange de données avec le serveur en cours', null],
    ['uploading while the stream is down', synced({ uploading: true }), null, 'syncing', 'Synchronisation…', 'Échange de données avec le serveur en cours', null],
    ['down with the SDK’s English error, said in French', synced({ downloadError: streamDown }), null, 'offline', 'Hors ligne', `Hors ligne — ${SYNC_FAILED}`, SYNC_FAILED],
    ['the engine’s network error', synced({ downloadError: new TypeError('Load failed') }), null, 'offline', 'Hors ligne', 'Hors ligne — Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez', 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez'],
    ['the connect failure wins over the download error', synced({ downloadError: streamDown }), 'Jeton refusé', 'offline', 'Hors ligne', 'Hors ligne — Jeton refusé', 'Jeton refusé'],
    ['busy but offline keeps the reason first', synced({ uploading: true, downloadError: streamDown }), null, 'syncing', 'Synchronisation…', `Hors ligne — ${SYNC_FAILED}`, SYNC_FAILED],
    ['connected hides an old error', synced({ connected: true, downloadError: streamDown }), 'ancien', 'synced', 'Connecté', 'Connecté au serveur de synchronisation', null],
    ['never connected, nothing known', synced(), null, 'offline', 'Hors ligne', 'Hors ligne — les données locales restent lisibles', null],
    ['a French download error of megabytes', synced({ downloadError: new Error('é'.repeat(4_000_000)) }), null, 'offline', 'Hors ligne', `Hors ligne — ${'é'.repeat(300)}…`, `${'é'.repeat(300)}…`],
    ['a connect failure of megabytes', synced(), 'c'.repeat(4_000_000), 'offline', 'Hors ligne', `Hors ligne — ${'c'.repeat(300)}…`, `${'c'.repeat(300)}…`],
    ['a later sync shows no percentage', synced({ connected: true, downloading: true, downloadProgress: { downloadedFraction: 0.5 } }), null, 'syncing', 'Synchronisation…', 'Échange de données avec le serveur en cours', null],
    // Before the replica is complete once: never "Connecté", never "Hors ligne" without a reason.
    ['the first sync, connecting', status({ hasSynced: false, connecting: true }), null, 'syncing', 'Connexion…', FIRST_SYNC, null],
    ['the first sync, connected, before its first checkpoint', status({ hasSynced: false, connected: true }), null, 'syncing', 'Synchronisation…', FIRST_SYNC, null],
    ['the first sync, 45.9 % received', status({ connected: true, downloading: true, hasSynced: false, downloadProgress: { downloadedFraction: 0.459 } }), null, 'syncing', 'Synchronisation… 45\u00a0%', FIRST_SYNC, null],
    ['the first sync, all received, being written', status({ connected: true, downloading: true, hasSynced: false, downloadProgress: { downloadedFraction: 1 } }), null, 'syncing', 'Enregistrement des données…', WRITING, null],
    ['the first sync, offline for a reason', status({ hasSynced: false, downloadError: streamDown }), null, 'offline', 'Hors ligne', `Hors ligne — ${SYNC_FAILED}`, SYNC_FAILED],
    ['the first sync, the connect refused', status({ hasSynced: false }), 'Jeton refusé', 'offline', 'Hors ligne', 'Hors ligne — Jeton refusé', 'Jeton refusé'],
    // A stream refused without a word (a local-network address the engine refuses): the page says so.
    ['the first sync, the connect over without a word, waiting to try again', status({ hasSynced: false }), null, 'offline', 'Hors ligne', `Hors ligne — ${SYNC_UNREACHABLE}`, SYNC_UNREACHABLE],
  ])('%s', (_, value, syncError, dot, word, tooltip, reason) => {
    expect(syncIndicator(value, syncError, true)).toEqual({ dot, word, tooltip, reason });
  });

  it('says "Connexion…", not "Hors ligne", while the replica opens and its first connect is on its way', () => {
    expect(syncIndicator(status(), null, false)).toEqual({ dot: 'syncing', word: 'Connexion…', tooltip: FIRST_SYNC, reason: null });
  });
});

const UNREMEMBERED_TOOLTIP = 'Le trousseau du système n’est pas disponible : vous devrez vous reconnecter au prochain démarrage';

const base: StatusBarInputs = {
  status: status({ connected: true, hasSynced: true }),
  syncError: null,
  syncErrorFromReplica: false,
  connectAttempted: true,
  queueDepth: 0,
  plainReplica: false,
  unremembered: false,
  failedIntents: [],
  onRetryFailed: () => undefined,
  onDropFailed: () => undefined,
  onReopenReplica: () => undefined,
  tenantName: '',
  email: 'claire@example.test',
  now: new Date(2026, 2, 29, 14, 5, 9),
};

// Each item by its tooltip, with its text: what a user reads on the bar.
function items(): Record<string, string> {
  return Object.fromEntries([...document.querySelectorAll('.status-item')].map((item) => [item.getAttribute('title'), item.textContent]));
}

describe('status bar items', () => {
  it.each<[string, Partial<StatusBarInputs>, Record<string, string | undefined>]>([
    ['connected, nothing waiting, no organisation', {}, {
      'Connecté au serveur de synchronisation': 'Connecté',
      'Compte connecté': 'claire@example.test',
      'Heure locale': '14:05:09',
      'Empilées hors ligne, envoyées au retour du réseau puis validées par le serveur': undefined,
      Organisation: undefined,
      'Dernière synchronisation réussie': undefined,
    }],
    ['three rows waiting, named organisation, synced once', {
      queueDepth: 3,
      tenantName: 'Martin Immobilier',
      status: status({ connected: true, lastSyncedAt: new Date(2026, 2, 29, 9, 0, 2) }),
    }, {
      'Empilées hors ligne, envoyées au retour du réseau puis validées par le serveur': '3 en attente',
      Organisation: 'Martin Immobilier',
      'Dernière synchronisation réussie': '09:00:02',
    }],
    ['offline with a download error', { status: status({ hasSynced: true, downloadError: streamDown }) }, {
      [`Hors ligne — ${SYNC_FAILED}`]: 'Hors ligne',
      [SYNC_FAILED]: SYNC_FAILED,
    }],
    ['nobody signed in', { email: null }, { 'Compte connecté': undefined, 'Heure locale': '14:05:09' }],
    ['local data unencrypted', { plainReplica: true }, {
      [PLAIN_TOOLTIP]: 'Données locales non chiffrées sur ce poste',
    }],
    ['local data encrypted', {}, { [PLAIN_TOOLTIP]: undefined, [UNREMEMBERED_TOOLTIP]: undefined }],
    ['no usable credential store', { unremembered: true }, {
      [UNREMEMBERED_TOOLTIP]: 'Session et clé non mémorisées sur ce poste',
    }],
    ['an account name of megabytes from the identity server', { email: 'e'.repeat(2_000_000) }, { 'Compte connecté': `${'e'.repeat(300)}…` }],
  ])('%s', (_, inputs, expected) => {
    render(<StatusBarView {...base} {...inputs} />);
    const shown = items();
    for (const [tooltip, text] of Object.entries(expected)) expect(shown[tooltip], tooltip).toBe(text);
  });

  it.each([
    ['a storage failure', 'disk I/O error', true],
    ['a module that trapped', 'RuntimeError: Unreachable code should not be executed', true],
    ['a stream refused', 'stream closed: 503', false],
  ])('offers "Réessayer" beside %s of the replica only, which opens it again', (_, text, offered) => {
    const onReopenReplica = vi.fn();
    render(<StatusBarView {...base} status={status({ downloadError: new Error(text) })} onReopenReplica={onReopenReplica} />);
    const retry = screen.queryByRole('button', { name: 'Réessayer' });
    expect(retry !== null).toBe(offered);
    if (retry) fireEvent.click(retry);
    expect(onReopenReplica).toHaveBeenCalledTimes(offered ? 1 : 0);
  });

  it.each([
    ['of the replica', true],
    ['of the service', false],
  ])('offers "Réessayer" beside a failed connect %s only, its reason in French', (_, fromReplica) => {
    render(<StatusBarView {...base} status={status({ hasSynced: true })} syncError="L’espace de stockage local est plein" syncErrorFromReplica={fromReplica} />);
    expect(screen.queryByRole('button', { name: 'Réessayer' }) !== null).toBe(fromReplica);
  });

  it('draws the sync dot in the colour of the state and the reason in critical', () => {
    render(<StatusBarView {...base} status={status({ hasSynced: true, downloadError: streamDown })} />);
    expect(document.querySelector('[data-dot]')?.getAttribute('data-dot')).toBe('offline');
    expect(screen.getByTitle(SYNC_FAILED).className).toContain('status-reason');
  });
});

describe('refused intents in the status bar', () => {
  const refused = [
    { id: 'q-2', operation: 'item.status', payload: '{"id":"b","status":"DONE"}', status: 404, message: 'Élément introuvable', failed_at: '2026-03-29 09:00:00' },
    { id: 'q-5', operation: 'item.reply', payload: '{"id":"c","reply_body":"x"}', status: 422, message: 'Adresse refusée', failed_at: '2026-03-29 09:01:00' },
  ];

  it('counts them with the latest message and lists each to retry or drop', () => {
    const onRetryFailed = vi.fn();
    const onDropFailed = vi.fn();
    render(<StatusBarView {...base} failedIntents={refused} onRetryFailed={onRetryFailed} onDropFailed={onDropFailed} />);
    const count = screen.getByRole('button', { name: '2 en échec' });
    expect(count.getAttribute('title')).toBe('Refusées par le service — Adresse refusée');
    expect(screen.queryByRole('region', { name: 'Actions refusées par le service' })).toBeNull();

    fireEvent.click(count);
    const list = screen.getByRole('region', { name: 'Actions refusées par le service' });
    const rows = within(list).getAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual([
      'item.status404 — Élément introuvableRéessayerAbandonner',
      'item.reply422 — Adresse refuséeRéessayerAbandonner',
    ]);
    fireEvent.click(within(rows[0]!).getByRole('button', { name: 'Réessayer' }));
    fireEvent.click(within(rows[1]!).getByRole('button', { name: 'Abandonner' }));
    expect(onRetryFailed).toHaveBeenCalledExactlyOnceWith(refused[0]);
    expect(onDropFailed).toHaveBeenCalledExactlyOnceWith(refused[1]);
  });

  it('shows a few hundred characters of a long message, stored before messages were cut', () => {
    const long = { ...refused[0]!, message: 'm'.repeat(20 * 1024 * 1024) };
    render(<StatusBarView {...base} failedIntents={[long]} />);
    const count = screen.getByRole('button', { name: '1 en échec' });
    expect(count.getAttribute('title')).toBe(`Refusées par le service — ${'m'.repeat(300)}…`);
    fireEvent.click(count);
    expect(screen.getByRole('listitem').textContent).toBe(`item.status404 — ${'m'.repeat(300)}…RéessayerAbandonner`);
  });

  it('shows nothing while none is refused', () => {
    render(<StatusBarView {...base} />);
    expect(screen.queryByText(/en échec/)).toBeNull();
  });
});

describe('status bar clock', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  function Clock() {
    return <span data-testid="clock">{formatTime(useNow())}</span>;
  }

  it('moves every second while shown and stops when removed', () => {
    vi.useFakeTimers({ now: new Date(2026, 9, 25, 23, 59, 58) });
    const { unmount } = render(<Clock />);
    expect(screen.getByTestId('clock').textContent).toBe('23:59:58');
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByTestId('clock').textContent).toBe('23:59:59');
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByTestId('clock').textContent).toBe('00:00:00');
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
