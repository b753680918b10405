import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { ApiError } from '../api';
import { INITIAL_SYNC_STATUS } from '../sync';
import { followSyncStatus } from '../sync/status';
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
    ['an API refusal', new ApiError(404, 'introuvable'), 'ApiError: introuvable'],
    ['an ordinary error', new Error('whoami: 500'), 'Error: whoami: 500'],
    ['a bridge refusal text', 'url not allowed on the configured scope', 'url not allowed on the configured scope'],
    ['a plain object', { code: 1 }, '[object Object]'],
    ['a long service message', new ApiError(500, 'é'.repeat(400_000)), `ApiError: ${'é'.repeat(300)}…`],
    ['a long ordinary message', new Error('x'.repeat(400_000)), `Error: ${'x'.repeat(300)}…`],
    ['a long host text', 'y'.repeat(400_000), `${'y'.repeat(300)}…`],
  ])('shows %s in its text form', (_, error, text) => {
    render(<ErrorView error={error} />);
    expect(screen.getByText('Chargement impossible')).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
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
  it('says the data is arriving while the first synchronisation runs, and what the list says once it is over', () => {
    let listener: ((value: never) => void) | undefined;
    const source = { currentStatus: INITIAL_SYNC_STATUS as never, registerListener: (l: { statusChanged?: (value: never) => void }) => ((listener = l.statusChanged), () => undefined) };
    followSyncStatus(source);
    const tell = (status: object) => act(() => listener?.({ ...INITIAL_SYNC_STATUS, ...status } as never));
    const { container } = render(<ReplicaEmptyView text="Aucun bail enregistré" hint="Les baux créés apparaîtront ici." />);
    expect(container.textContent).toBe('Aucun bail enregistré' + 'Les baux créés apparaîtront ici.');
    tell({ hasSynced: false, connecting: true });
    expect(container.textContent).toBe('Les données arrivent…' + 'Première synchronisation en cours : 0\u00a0%');
    tell({ hasSynced: false, connected: true, downloadProgress: { downloadedFraction: 0.457 } });
    expect(container.textContent).toBe('Les données arrivent…' + 'Première synchronisation en cours : 45\u00a0%');
    // Offline before the first synchronisation: nothing is arriving.
    tell({ hasSynced: false });
    expect(container.textContent).toBe('Aucun bail enregistré' + 'Les baux créés apparaîtront ici.');
    tell({ hasSynced: true, connected: true, lastSyncedAt: new Date() });
    expect(container.textContent).toBe('Aucun bail enregistré' + 'Les baux créés apparaîtront ici.');
  });
});
