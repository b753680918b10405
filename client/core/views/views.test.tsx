import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { ApiError } from '../api';
import { INITIAL_SYNC_STATUS } from '../sync';
import { followSyncStatus, markConnectAttempted } from '../replica/syncStatus';
import { EmptyView } from './EmptyView';
import { ErrorView } from './ErrorView';
import { PageFrame } from './PageFrame';
import { ReplicaEmptyView } from './ReplicaEmptyView';
import { UploadProgress } from './UploadProgress';

describe('page frame', () => {
  it('offers "Actualiser" only with a refresh action, after the extra actions', () => {
    const refresh = vi.fn();
    const { rerender } = render(
      <PageFrame title="Baux" subtitle="12 baux" actions={<button type="button">Nouveau</button>} onRefresh={refresh}>
        <p>contenu</p>
      </PageFrame>,
    );
    const buttons = screen.getAllByRole('button');
    expect(buttons.map((b) => b.textContent)).toEqual(['Nouveau', 'Actualiser']);
    expect(buttons[1]!.title).toBe('Actualiser');
    fireEvent.click(buttons[1]!);
    expect(refresh).toHaveBeenCalledOnce();
    expect(screen.getByText('12 baux')).toBeTruthy();
    expect(screen.getByRole('heading').textContent).toBe('Baux');

    rerender(<PageFrame title="Baux">x</PageFrame>);
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('empty and error views', () => {
  it('shows the text and, when given, the hint', () => {
    const { container } = render(<EmptyView text="Aucun bail enregistré" hint="Les baux créés apparaîtront ici." />);
    expect(container.textContent).toBe('Aucun bail enregistré' + 'Les baux créés apparaîtront ici.');
  });

  it.each([
    ['an API refusal: its message, no class name', new ApiError(404, 'introuvable'), 'introuvable'],
    ['an ordinary French error', new Error('Requête annulée : la session a pris fin'), 'Requête annulée : la session a pris fin'],
    ['an engine’s network error', new TypeError('Failed to fetch'), 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez'],
    ['a SQLite error', new Error('file is not a database'), 'Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous'],
    ['a plain object', { code: 1 }, 'Une erreur inattendue est survenue : réessayez, puis redémarrez TAVRIN si elle revient'],
    ['a long service message', new ApiError(500, 'é'.repeat(400_000)), `${'é'.repeat(300)}…`],
    ['a long host text in French', 'à'.repeat(400_000), `${'à'.repeat(300)}…`],
  ])('shows %s', (_, error, text) => {
    render(<ErrorView error={error} />);
    expect(screen.getByText('Chargement impossible')).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('says a refusal for the role once, without "Chargement impossible" nor "Réessayer"', () => {
    render(<ErrorView error={new ApiError(403, 'Accès au coffre-fort refusé : votre rôle ne le permet pas')} onRetry={vi.fn()} />);
    expect(screen.getByRole('alert').textContent).toBe('Accès au coffre-fort refusé : votre rôle ne le permet pas');
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('retries on "Réessayer"', () => {
    const retry = vi.fn();
    render(<ErrorView error={new Error('x')} onRetry={retry} />);
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(retry).toHaveBeenCalledOnce();
  });
});

describe('upload progress', () => {
  it.each([
    [0, '0\u00a0%', '0'],
    [0.4267, '42\u00a0%', '42'],
    [0.996, '99\u00a0%', '99'], // not yet all sent
    [1, '100\u00a0%', '100'],
    [1.2, '100\u00a0%', '100'],
  ])('%s of the bytes reads "%s"', (fraction, text, now) => {
    render(<UploadProgress fraction={fraction} />);
    const bar = screen.getByRole('progressbar');
    expect(bar.textContent).toBe(text);
    expect(bar.getAttribute('aria-valuenow')).toBe(now);
  });
});

describe('empty view of a replica list', () => {
  it('says the data is arriving, and why it is not there yet, until the first synchronisation has ended', () => {
    let listener: ((value: never) => void) | undefined;
    const source = { registerListener: (l: { statusChanged?: (value: never) => void }) => ((listener = l.statusChanged), () => undefined) };
    followSyncStatus(source);
    const tell = (status: object) => act(() => listener?.({ ...INITIAL_SYNC_STATUS, ...status } as never));
    const { container } = render(<ReplicaEmptyView text="Aucun bail enregistré" hint="Les baux créés apparaîtront ici." />);
    const arriving = (hint: string) => expect(container.textContent).toBe('Les données arrivent…' + hint);
    arriving('Connexion au service de synchronisation…');
    tell({ hasSynced: false, connecting: true });
    arriving('Première synchronisation en cours : 0\u00a0%');
    tell({ hasSynced: false, connected: true, downloadProgress: { downloadedFraction: 0.457 } });
    arriving('Première synchronisation en cours : 45\u00a0%');
    tell({ hasSynced: false, connected: true, downloading: true, downloadProgress: { downloadedFraction: 1 } });
    arriving('Enregistrement des données reçues sur ce poste…');
    // Offline before the first synchronisation: still "not yet", never "nothing"; whether the
    // stream said why, or the connect ended and the client waits to try again.
    tell({ hasSynced: false, dataFlowStatus: { downloading: false, uploading: false, downloadError: new TypeError('Load failed') } });
    arriving('Hors ligne : les données s’afficheront dès le retour du réseau');
    tell({ hasSynced: false });
    arriving('Connexion au service de synchronisation…');
    act(() => markConnectAttempted());
    arriving('Hors ligne : les données s’afficheront dès le retour du réseau');
    tell({ hasSynced: true, connected: true, lastSyncedAt: new Date() });
    expect(container.textContent).toBe('Aucun bail enregistré' + 'Les baux créés apparaîtront ici.');
  });
});
