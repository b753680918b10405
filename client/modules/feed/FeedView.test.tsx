import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { replicaSyncedOnce } from '../../testing/syncStatus';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import type { LiveQueryState } from '../../core/live';
import type { FeedItem } from './item';

// The replica and the API are the core's business: here they are stand-ins the test drives.
const fake = vi.hoisted(() => {
  let state: unknown = { state: 'loading' };
  const listeners = new Set<() => void>();
  return {
    statements: [] as string[],
    paused: [] as boolean[],
    known: [] as unknown[],
    get: () => state,
    set(next: unknown) {
      state = next;
      listeners.forEach((l) => l());
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
});
vi.mock(import('../../core/live'), async (original) => ({
  ...(await original()),
  useLiveQuery: ((sql: string, _parameters: unknown, _attempt: unknown, paused = false) => {
    fake.statements.push(sql);
    fake.paused.push(paused);
    const listed = useSyncExternalStore(fake.subscribe, fake.get);
    // The one item the palette opened, read by its id: every item the test knows.
    return sql.endsWith('WHERE id = ?') ? { state: 'ready', rows: fake.known } : listed;
  }) as never,
}));
// Counts the rows drawn: each row draws one priority dot.
const dots = vi.hoisted(() => ({ drawn: 0 }));
vi.mock(import('./PriorityDot'), async (original) => {
  const { PriorityDot } = await original();
  return {
    PriorityDot: ((props: Parameters<typeof PriorityDot>[0]) => {
      dots.drawn++;
      return PriorityDot(props);
    }) as typeof PriorityDot,
  };
});
vi.mock(import('../../core/queue'), async (original) => ({ ...(await original()), enqueue: vi.fn() }));
vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn() } };
});

const { enqueue } = await import('../../core/queue');
const { api, ApiError } = await import('../../core/api');
const { apiUrl } = await import('../../core/config');
const { FeedView } = await import('./FeedView');
const { openTarget } = await import('../../core/palette');
const { ITEM_TARGET } = await import('./search');
const state = await import('./state');
const { ViewShown } = await import('../../core/catalog/viewShown');

function item(id: string, fields: Partial<FeedItem> = {}): FeedItem {
  return {
    id, category: 'CALL', title: `Titre ${id}`, status: 'NEW', priority: '2', ai_summary: null, ai_draft_reply: null,
    raw_body: null, sender_name: `Expéditeur ${id}`, sender_email: null, sender_phone: null,
    updated_at: '2025-03-03T11:00:00.000Z', source_event_id: null, ...fields,
  };
}

const deliver = (rows: FeedItem[]) => act(() => fake.set({ state: 'ready', rows } satisfies LiveQueryState<FeedItem>));
const listed = () => [...document.querySelectorAll('.feed-row')].map((row) => row.getAttribute('data-item'));
const shown = () => document.querySelector('.feed-detail')?.getAttribute('data-item') ?? null;
const row = (id: string) => document.querySelector(`.feed-row[data-item="${id}"]`) as HTMLElement;
const queued = () => vi.mocked(enqueue).mock.calls;

beforeEach(() => {
  replicaSyncedOnce();
  vi.clearAllMocks();
  fake.statements.length = 0;
  fake.paused.length = 0;
  fake.set({ state: 'loading' });
  state.setTab('all');
  state.setSort('priority');
  state.clearChannels();
  vi.mocked(enqueue).mockResolvedValue(undefined);
  vi.mocked(api.get).mockReturnValue(new Promise(() => undefined));
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
});

describe('feed list', () => {
  it('shows loading, the error with its retry, and the empty feed', () => {
    render(<FeedView />);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    act(() => fake.set({ state: 'error', error: new Error('no such table: actionable_items') }));
    expect(screen.getByText('Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Réessayer' })).toBeTruthy();
    deliver([]);
    expect(screen.getByText('Flux dégagé')).toBeTruthy();
    expect(screen.getByText('Sélectionnez un message')).toBeTruthy();
  });

  it('selects the first row, keeps a choice while it is listed, and moves on for good when it leaves', () => {
    render(<FeedView />);
    deliver([item('a'), item('b'), item('c')]);
    expect(shown()).toBe('a');
    fireEvent.click(row('b'));
    expect(shown()).toBe('b');
    deliver([item('c'), item('b')]);
    expect(shown()).toBe('b');
    deliver([item('c'), item('a')]);
    expect(shown()).toBe('c');
    // The item coming back does not take the selection back.
    deliver([item('b'), item('c')]);
    expect(shown()).toBe('c');
    deliver([]);
    expect(shown()).toBeNull();
  });

  it('filters channels in memory, and runs a new statement only for a new tab or order', () => {
    render(<FeedView />);
    const rows = [item('mail', { category: 'EMAIL' }), item('ag', { category: 'AG' }), item('x', { category: 'FAX' }), item('none', { category: null })];
    deliver(rows);
    expect(listed()).toEqual(['mail', 'ag', 'x', 'none']);
    const statements = new Set(fake.statements);
    act(() => state.toggleChannel('EMAIL'));
    expect(listed()).toEqual(['mail']);
    act(() => state.toggleChannel('CALL'));
    expect(listed()).toEqual(['mail']);
    act(() => state.toggleChannel('EMAIL'));
    expect(listed()).toEqual([]);
    expect(screen.getByText('Flux dégagé')).toBeTruthy();
    act(() => state.clearChannels());
    expect(listed()).toEqual(['mail', 'ag', 'x', 'none']);
    expect(new Set(fake.statements)).toEqual(statements);

    act(() => state.setTab('trash'));
    expect(fake.statements.at(-1)).toContain("WHERE status = 'ARCHIVED'");
  });

  it('trashes from the row without selecting it', () => {
    render(<FeedView />);
    deliver([item('a'), item('b')]);
    fireEvent.click(within(row('b')).getByTitle('Mettre à la corbeille'));
    expect(queued()).toEqual([['item.status', { id: 'b', status: 'ARCHIVED' }]]);
    expect(shown()).toBe('a');
  });

  it('shows a sender known only by phone, and offers no reply to it', () => {
    render(<FeedView />);
    deliver([item('p', { sender_name: null, sender_phone: '06 12 34 56 78' })]);
    expect(within(row('p')).getByText('06 12 34 56 78')).toBeTruthy();
    expect(screen.queryByText('Répondre')).toBeNull();
  });
});

describe('feed list from the keyboard', () => {
  const options = () => screen.getAllByRole('option');
  const tabStops = () => options().filter((option) => option.tabIndex === 0).map((option) => option.getAttribute('data-item'));
  const focused = () => document.activeElement?.getAttribute('data-item') ?? document.activeElement?.className;
  const key = (name: string) => fireEvent.keyDown(document.activeElement!, { key: name });

  it('is one listbox with one tab stop, moved by the arrows, Home and End', () => {
    render(<FeedView />);
    deliver([item('a'), item('b'), item('c')]);
    expect(screen.getByRole('listbox', { name: 'Messages' })).toBeTruthy();
    expect(options().map((option) => option.getAttribute('aria-selected'))).toEqual(['true', 'false', 'false']);
    expect(tabStops()).toEqual(['a']);
    // The row's own button is reached through the Delete key, not through Tab.
    expect(within(row('a')).getByRole('button', { name: 'Corbeille' }).tabIndex).toBe(-1);

    row('a').focus();
    key('ArrowDown');
    expect([focused(), shown(), tabStops()]).toEqual(['b', 'b', ['b']]);
    key('End');
    key('ArrowDown');
    expect([focused(), shown()]).toEqual(['c', 'c']);
    key('ArrowUp');
    key('Home');
    key('ArrowUp');
    expect([focused(), shown()]).toEqual(['a', 'a']);
  });

  it('opens with Enter, closes back to the row, and sends to the trash with Delete', () => {
    render(<FeedView />);
    deliver([item('a'), item('b')]);
    row('b').focus();
    key('Enter');
    expect(shown()).toBe('b');
    expect(document.activeElement).toBe(document.querySelector('.feed-detail'));

    fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(screen.getByText('Sélectionnez un message')).toBeTruthy();
    expect([focused(), tabStops()]).toEqual(['b', ['b']]);
    key('Enter');
    expect(shown()).toBe('b');

    row('b').focus();
    key('Delete');
    expect(queued()).toEqual([['item.status', { id: 'b', status: 'ARCHIVED' }]]);
  });

  it('brings the focus back to the list when the focused row leaves it', () => {
    render(<FeedView />);
    deliver([item('a'), item('b'), item('c')]);
    row('b').focus();
    key('ArrowDown');
    key('Delete');
    // The service archived it: the synchronised list no longer has it.
    deliver([item('a'), item('b')]);
    expect([focused(), shown()]).toEqual(['a', 'a']);
  });
});

describe('long feed', () => {
  const many = Array.from({ length: 200 }, (_, n) => item(`i${n}`));
  const options = () => screen.getAllByRole('option');
  const focused = () => document.activeElement?.getAttribute('data-item');
  const scrollTo = (top: number) => {
    const list = document.querySelector('.feed-list')!;
    list.scrollTop = top;
    fireEvent.scroll(list);
  };

  it('draws only the rows in sight, each telling its place among all of them', () => {
    render(<FeedView />);
    deliver(many);
    const drawn = listed();
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn.length).toBeLessThan(30);
    expect(drawn.slice(0, 2)).toEqual(['i0', 'i1']);
    expect(options().map((o) => [o.getAttribute('aria-posinset'), o.getAttribute('aria-setsize')]).at(-1)).toEqual([String(drawn.length), '200']);

    scrollTo(100 * 75);
    expect(listed()).toContain('i100');
    // The selected row stays, the one Tab comes back to.
    expect(listed()).toContain('i0');
    expect(listed()).not.toContain('i1');
  });

  it('reaches every row from the keyboard', () => {
    render(<FeedView />);
    deliver(many);
    row('i0').focus();
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect([focused(), shown()]).toEqual(['i199', 'i199']);
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect([focused(), shown()]).toEqual(['i198', 'i198']);
  });

  it('draws again only the row whose item changed', () => {
    render(<FeedView />);
    deliver(many);
    // The detail pane draws a dot of its own: closed, only rows draw them.
    fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    dots.drawn = 0;
    deliver([many[0]!, { ...many[1]!, title: 'Nouveau titre' }, ...many.slice(2)]);
    expect(row('i1').textContent).toContain('Nouveau titre');
    expect(dots.drawn).toBe(1);
  });
});

describe('detail pane', () => {
  it.each([
    ['En cours', 'item.status', { status: 'IN_PROGRESS' }],
    ['Traité', 'item.status', { status: 'DONE' }],
    ['Corbeille', 'item.status', { status: 'ARCHIVED' }],
    // 23:30 in Paris on a winter evening: tomorrow 08:00 local is 07:00 UTC.
    ['En veille', 'item.snooze', { until: '2025-03-04T07:00:00.000Z' }],
  ])('"%s" queues %s', (label, intent, fields) => {
    process.env.TZ = 'Europe/Paris';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-03-03T22:30:00.000Z'));
    render(<FeedView />);
    deliver([item('a')]);
    fireEvent.click(within(document.querySelector('.feed-actions') as HTMLElement).getByText(label));
    expect(queued()).toEqual([[intent, { id: 'a', ...fields }]]);
  });

  it('sends the reply as typed, refuses blanks, and starts closed on another item', async () => {
    render(<FeedView />);
    deliver([
      item('a', { sender_email: 'locataire@exemple.fr', ai_draft_reply: 'Bonjour,\nNous passons demain.' }),
      item('b', { sender_email: 'autre@exemple.fr' }),
    ]);
    expect(document.querySelector('.feed-pre')?.textContent).toBe('Bonjour,\nNous passons demain.');
    fireEvent.click(screen.getByText('Répondre'));
    expect(screen.getByText('Répondre à locataire@exemple.fr — vous validez avant l’envoi')).toBeTruthy();
    const text = screen.getByRole('textbox') as HTMLTextAreaElement;
    expect(text.value).toBe('Bonjour,\nNous passons demain.');
    expect(document.activeElement).toBe(text);

    const send = screen.getByText('Envoyer') as HTMLButtonElement;
    fireEvent.change(text, { target: { value: '   ' } });
    expect(send.disabled).toBe(true);
    fireEvent.change(text, { target: { value: '  Merci, à demain.  ' } });
    await act(async () => fireEvent.click(send));
    expect(queued()).toEqual([['item.reply', { id: 'a', reply_body: '  Merci, à demain.  ' }]]);
    expect(screen.queryByRole('textbox')).toBeNull();

    fireEvent.click(screen.getByText('Répondre'));
    fireEvent.click(row('b'));
    expect(shown()).toBe('b');
    expect(screen.queryByRole('textbox')).toBeNull();
    fireEvent.click(screen.getByText('Répondre'));
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('');
  });

  it('keeps the reply and says why when it cannot be queued', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.mocked(enqueue).mockRejectedValueOnce(new Error('database is locked'));
    render(<FeedView />);
    deliver([item('a', { sender_email: 'locataire@exemple.fr' })]);
    fireEvent.click(screen.getByText('Répondre'));
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'Merci.' } });
    await act(async () => fireEvent.click(screen.getByText('Envoyer')));
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('Merci.');
    expect(screen.getByRole('alert').textContent).toBe(
      'Réponse non enregistrée : Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous',
    );
    await act(async () => fireEvent.click(screen.getByText('Envoyer')));
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('closes to the placeholder until a row is picked', () => {
    render(<FeedView />);
    deliver([item('a'), item('b')]);
    fireEvent.click(screen.getByTitle('Fermer'));
    expect(screen.getByText('Sélectionnez un message')).toBeTruthy();
    deliver([item('a'), item('b')]);
    expect(shown()).toBeNull();
    fireEvent.click(row('b'));
    expect(shown()).toBe('b');
  });
});

describe('attachments', () => {
  const documents = [
    { id: 'd1', name: 'bail.pdf', status: 'CLEAN', path: 't/ev 1/bail.pdf' },
    { id: 'd2', name: 'photo.pdf', status: 'PROCESSED', path: '' },
    { id: 'd3', name: 'scan.pdf', status: 'SCANNING', path: 't/ev 1/scan.pdf' },
  ];

  it.each([
    ['inside the host, through the system’s browser', true],
    ['in a plain browser, in a new window', false],
  ])('lists an e-mail’s documents by status and opens a clean one %s', async (_, host) => {
    const bridge = host ? installFakeBridge({ 'plugin:shell|open': () => null }) : undefined;
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.mocked(api.get).mockImplementation(async (path) =>
      path.startsWith('/api/v1/documents/download') ? { url: `${apiUrl}/files/d1?sig=x` } : documents,
    );
    render(<FeedView />);
    deliver([item('a', { category: 'EMAIL', source_event_id: 'ev/1?x' })]);
    await act(async () => undefined);
    expect(vi.mocked(api.get)).toHaveBeenCalledWith('/api/v1/documents?event_id=ev%2F1%3Fx');
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('.feed-attachment')];
    expect(buttons.map((b) => [b.textContent, b.title, b.disabled])).toEqual([
      ['📎 bail.pdfOuvrir', 'Ouvrir', false],
      ['📎 photo.pdfOuvrir', 'Ouvrir', false],
      ['📎 scan.pdfAnalyse…', 'Analyse antivirus en cours…', true],
    ]);
    await act(async () => fireEvent.click(buttons[1]!));
    await act(async () => fireEvent.click(buttons[0]!));
    expect(vi.mocked(api.get)).toHaveBeenLastCalledWith('/api/v1/documents/download?key=t%2Fev%201%2Fbail.pdf');
    const link = `${apiUrl}/files/d1?sig=x`;
    expect(bridge?.calls ?? []).toEqual(host ? [{ cmd: 'plugin:shell|open', args: { path: link } }] : []);
    expect(opened.mock.calls).toEqual(host ? [] : [[link, '_blank']]);
  });

  it.each([
    ['inside the host', true],
    ['in a plain browser', false],
  ])('says why a link off the service is not opened, %s', async (_, host) => {
    const bridge = host ? installFakeBridge({ 'plugin:shell|open': () => null }) : undefined;
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.mocked(api.get).mockImplementation(async (path) =>
      path.startsWith('/api/v1/documents/download') ? { url: 'mailto:someone@example.com' } : documents,
    );
    render(<FeedView />);
    deliver([item('a', { category: 'EMAIL', source_event_id: 'ev1' })]);
    await act(async () => undefined);
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>('.feed-attachment')!));
    expect(screen.getByRole('alert').textContent).toBe('Lien de téléchargement refusé : il ne mène pas au service');
    expect(bridge?.calls ?? []).toEqual([]);
    expect(opened).not.toHaveBeenCalled();
  });

  it('says beside an attachment why the service refused its download', async () => {
    vi.mocked(api.get).mockImplementation(async (path) => {
      if (path.startsWith('/api/v1/documents/download')) throw new ApiError(409, 'Analyse antivirus en cours : réessayez dans quelques secondes');
      return documents;
    });
    render(<FeedView />);
    deliver([item('a', { category: 'EMAIL', source_event_id: 'ev1' })]);
    await act(async () => undefined);
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>('.feed-attachment')!));
    expect(screen.getByRole('alert').textContent).toBe('Analyse antivirus en cours : réessayez dans quelques secondes');
  });

  it('drops the documents of an event no longer shown', async () => {
    const answers = new Map<string, (docs: unknown) => void>();
    vi.mocked(api.get).mockImplementation((path) => new Promise((resolve) => answers.set(path, resolve)));
    render(<FeedView />);
    deliver([item('a', { category: 'EMAIL', source_event_id: 'e1' }), item('b', { category: 'EMAIL', source_event_id: 'e2' })]);
    fireEvent.click(row('b'));
    await act(async () => answers.get('/api/v1/documents?event_id=e1')!(documents));
    expect(document.querySelectorAll('.feed-attachment')).toHaveLength(0);
    await act(async () => answers.get('/api/v1/documents?event_id=e2')!([documents[0]]));
    expect(document.querySelectorAll('.feed-attachment')).toHaveLength(1);
  });

  it.each([
    ['an e-mail without event', { category: 'EMAIL', source_event_id: null }],
    ['a call with an event', { category: 'CALL', source_event_id: 'e1' }],
  ])('is absent for %s', (_, fields) => {
    render(<FeedView />);
    deliver([item('a', fields)]);
    expect(screen.queryByText('Pièces jointes')).toBeNull();
    expect(vi.mocked(api.get)).not.toHaveBeenCalled();
  });

  it('has no heading over an e-mail without documents, nor before its documents come', async () => {
    let answer!: (documents: unknown) => void;
    vi.mocked(api.get).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    render(<FeedView />);
    deliver([item('a', { category: 'EMAIL', source_event_id: 'e1' })]);
    expect(screen.queryByText('Pièces jointes')).toBeNull();
    await act(async () => answer([]));
    expect(screen.queryByText('Pièces jointes')).toBeNull();
    expect(document.querySelector('.feed-section')?.textContent ?? '').not.toContain('Pièces jointes');
  });
});

describe('an item opened from the palette', () => {
  it('is selected when listed, shown apart when the tab leaves it out, and gives way to a row picked', () => {
    render(<FeedView />);
    const rows = [item('a'), item('b')];
    fake.known = [...rows, item('z', { title: 'Hors de l’onglet' })];
    deliver(rows);
    expect(shown()).toBe('a');

    act(() => openTarget('/feed', ITEM_TARGET, 'b'));
    expect(shown()).toBe('b');
    expect(row('b').getAttribute('aria-selected')).toBe('true');

    act(() => openTarget('/feed', ITEM_TARGET, 'z'));
    expect(shown()).toBe('z');
    expect(listed()).toEqual(['a', 'b']);
    expect(document.activeElement?.closest('.feed-detail')).not.toBeNull();

    fireEvent.click(row('a'));
    expect(shown()).toBe('a');
  });

  it('opened while the feed is kept hidden, takes the focus once the feed shows', () => {
    const view = render(
      <ViewShown value={true}>
        <FeedView />
      </ViewShown>,
    );
    const rows = [item('a'), item('b')];
    fake.known = rows;
    deliver(rows);
    const hidden = (value: boolean) =>
      view.rerender(
        <ViewShown value={!value}>
          <FeedView />
        </ViewShown>,
      );
    hidden(true);
    // Hidden, the feed lets its statement go.
    expect(fake.paused.at(-1)).toBe(true);
    act(() => openTarget('/feed', ITEM_TARGET, 'b'));
    expect(document.activeElement?.closest('.feed-detail')).toBeNull();
    hidden(false);
    expect(fake.paused.at(-1)).toBe(false);
    expect(shown()).toBe('b');
    expect(document.activeElement?.closest('.feed-detail')?.getAttribute('data-item')).toBe('b');
  });
});
