import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UNDO_DELAY_MS } from '../../core/views';
import { historyKey, type ChatMessage, type Conversation } from './store';

const USER = { userId: 'u-anne', tenantId: 't-nord', email: 'anne@example.test', roles: [], expiresAt: '', token: 'jeton' };
const KEY = historyKey(USER);
const stored = (id: string, title: string, messages: ChatMessage[]): Conversation => ({ id, title, messages, updatedAt: 1 });

// The store is read once when the client starts: each test starts a fresh client.
async function start(history?: Conversation[]) {
  localStorage.clear();
  if (history) localStorage.setItem(KEY, JSON.stringify(history));
  vi.resetModules();
  const { setAuthed } = await import('../../core/session/store');
  setAuthed(USER);
  const { ChatView } = await import('./ChatView');
  const { ConversationList } = await import('./ConversationList');
  let answer!: { resolve: (text: string) => void; reject: (failure: unknown) => void };
  const ask = vi.fn(
    () =>
      new Promise<string>((resolve, reject) => {
        answer = { resolve, reject };
      }),
  );
  render(
    <>
      <ConversationList />
      <ChatView ask={ask} />
    </>,
  );
  return { ask, answer: () => answer };
}

const input = () => {
  const area = document.querySelector('textarea.chat-input')!;
  expect(area.getAttribute('placeholder')).toBe('Votre question…  (Entrée pour envoyer, Maj+Entrée pour un saut de ligne)');
  return area;
};
const bubbles = () => [...document.querySelectorAll('.chat-bubble')].map((b) => b.textContent);
const titles = () => [...document.querySelectorAll('.chat-entry-title')].map((b) => b.textContent);
const send = () => screen.getByRole('button', { name: 'Envoyer' }) as HTMLButtonElement;

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe('assistant view', () => {
  it('opens on the first stored conversation, and a question sent with Enter gets its answer', async () => {
    const { ask, answer } = await start([
      stored('a', 'Loyers', [
        { role: 'user', content: 'Loyers ?' },
        { role: 'assistant', content: 'Deux impayés.' },
      ]),
      stored('b', 'Autre', []),
    ]);
    expect(titles()).toEqual(['Loyers', 'Autre']);
    expect(document.querySelector('.chat-entry[aria-current="true"]')?.textContent).toBe('Loyers');
    expect(bubbles()).toEqual(['Loyers ?', 'Deux impayés.']);

    fireEvent.change(input(), { target: { value: 'Et les baux ?' } });
    fireEvent.keyDown(input(), { key: 'Enter', shiftKey: true });
    expect(ask).not.toHaveBeenCalled();
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(ask).toHaveBeenCalledTimes(1);
    expect((input() as HTMLTextAreaElement).value).toBe('');
    expect(screen.getByText('L’assistant réfléchit…')).toBeTruthy();
    expect(send().disabled).toBe(true);

    await act(async () => answer().resolve('Un bail finit.'));
    expect(bubbles()).toEqual(['Loyers ?', 'Deux impayés.', 'Et les baux ?', 'Un bail finit.']);
    expect(screen.queryByText('L’assistant réfléchit…')).toBeNull();
    expect((JSON.parse(localStorage.getItem(KEY) ?? '[]') as Conversation[])[0]?.messages).toHaveLength(4);
  });

  it('shows the welcome text with no conversation; a failure in French puts the question back in the input', async () => {
    const { answer } = await start();
    expect(screen.getByText('Aucune conversation.')).toBeTruthy();
    expect(screen.getByText('Assistant TAVRIN')).toBeTruthy();
    fireEvent.change(input(), { target: { value: '  \n ' } });
    expect(send().disabled).toBe(true);
    fireEvent.change(input(), { target: { value: ' Quels incidents ? ' } });
    fireEvent.click(send());
    expect(titles()).toEqual(['Quels incidents ?']);
    await act(async () => answer().reject(new TypeError('Load failed')));
    expect(screen.getByRole('alert').textContent).toBe('Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez');
    expect(bubbles()).toEqual([]);
    expect((input() as HTMLTextAreaElement).value).toBe(' Quels incidents ? ');
    fireEvent.click(send());
    await act(async () => answer().resolve('Deux.'));
    expect(bubbles()).toEqual(['Quels incidents ?', 'Deux.']);
    expect((input() as HTMLTextAreaElement).value).toBe('');
  });

  it('creates, activates and deletes conversations from the side panel', async () => {
    await start([stored('a', 'Loyers', [{ role: 'user', content: 'Loyers ?' }])]);
    fireEvent.click(document.querySelector('.chat-new')!);
    fireEvent.click(document.querySelector('.chat-new')!);
    expect(titles()).toEqual(['Nouvelle conversation', 'Nouvelle conversation', 'Loyers']);
    expect(screen.getByText('Assistant TAVRIN')).toBeTruthy();
    fireEvent.click(screen.getByText('Loyers'));
    expect(bubbles()).toEqual(['Loyers ?']);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const runOut = () => act(async () => vi.advanceTimersByTime(UNDO_DELAY_MS));
    // Deleted, the active conversation leaves the list and the view until "Annuler" brings it back.
    fireEvent.click(screen.getAllByRole('button', { name: 'Supprimer' })[2]!);
    expect(titles()).toEqual(['Nouvelle conversation', 'Nouvelle conversation']);
    expect(screen.getByRole('status').textContent).toBe('Conversation « Loyers » supprimée' + 'Annuler');
    expect(screen.getByText('Assistant TAVRIN')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    await runOut();
    expect(titles()).toEqual(['Nouvelle conversation', 'Nouvelle conversation', 'Loyers']);
    expect(bubbles()).toEqual(['Loyers ?']);

    fireEvent.click(screen.getAllByRole('button', { name: 'Supprimer' })[2]!);
    await runOut();
    expect(titles()).toEqual(['Nouvelle conversation', 'Nouvelle conversation']);
    expect(screen.queryByRole('status')).toBeNull();
    expect(document.querySelector('.chat-entry[aria-current="true"]')).toBe(document.querySelector('.chat-entry'));
    expect(JSON.parse(localStorage.getItem(KEY)!)).toHaveLength(2);
  });

  it('asks a question typed while the shown conversation waits for its deletion in a new conversation', async () => {
    const { ask } = await start([stored('a', 'Loyers', [{ role: 'user', content: 'Loyers ?' }])]);
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    fireEvent.change(input(), { target: { value: 'Baux ?' } });
    fireEvent.click(send());
    expect(ask).toHaveBeenCalledWith([{ role: 'user', content: 'Baux ?' }]);
    expect(titles()).toEqual(['Baux ?']);
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(titles()).toEqual(['Baux ?', 'Loyers']);
    expect(bubbles()).toEqual(['Baux ?']);
  });

  it('tells the user when the history could not be saved, and keeps working', async () => {
    const { answer } = await start();
    const refuse = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('plein', 'QuotaExceededError');
    });
    fireEvent.change(input(), { target: { value: 'Q' } });
    fireEvent.click(send());
    await act(async () => answer().resolve('R'));
    refuse.mockRestore();
    expect(bubbles()).toEqual(['Q', 'R']);
    expect(screen.getByRole('alert').textContent).toMatch(/n’a pas pu être enregistré/);
  });

  it('draws only the messages in sight of a conversation of 10 000', async () => {
    const messages: ChatMessage[] = Array.from({ length: 10_000 }, (_, i) => ({ role: i % 2 ? 'assistant' : 'user', content: `m${i}` }));
    await start([stored('a', 'Longue', messages)]);
    expect(bubbles().length).toBeGreaterThan(0);
    expect(bubbles().length).toBeLessThan(60);
    const area = document.querySelector('.chat-messages')!;
    area.scrollTop = 6000 * 64;
    fireEvent.scroll(area);
    expect(bubbles()).toContain('m6000');
    expect(bubbles().length).toBeLessThan(60);
  });

  it('draws only the entries in sight of 10 000 conversations; the active one stays marked when it comes back', async () => {
    await start(Array.from({ length: 10_000 }, (_, i) => stored(`c${i}`, `Conversation ${i}`, [])));
    expect(titles().length).toBeLessThan(60);
    fireEvent.click(screen.getByText('Conversation 3'));
    const history = document.querySelector('.chat-history')!;
    const scrollTo = (top: number) => {
      history.scrollTop = top;
      fireEvent.scroll(history);
    };
    scrollTo(9000 * 30);
    expect(titles()).toContain('Conversation 9000');
    expect(titles()).not.toContain('Conversation 3');
    scrollTo(0);
    expect(document.querySelector('.chat-entry[aria-current="true"]')?.textContent).toBe('Conversation 3');
  });

  it('shows the history kept for everyone only to the user of the session stored at start, and follows sign-in', async () => {
    localStorage.clear();
    localStorage.setItem('tavrin.session', JSON.stringify({ ...USER, token: undefined }));
    localStorage.setItem('tavrin.chat.conversations', JSON.stringify([stored('old', 'Ancienne', [{ role: 'user', content: 'Secret ?' }])]));
    vi.resetModules();
    const { setAnon, setAuthed } = await import('../../core/session/store');
    const { ConversationList } = await import('./ConversationList');
    (await import('./conversations')).adoptUnownedConversations();
    render(<ConversationList />);
    expect(screen.getByText('Aucune conversation.')).toBeTruthy();
    act(() => setAuthed({ ...USER, userId: 'u-bruno', email: 'bruno@example.test' }));
    expect(screen.getByText('Aucune conversation.')).toBeTruthy();
    act(() => setAuthed(USER));
    expect(titles()).toEqual(['Ancienne']);
    act(() => setAnon());
    expect(titles()).toEqual([]);
    expect(localStorage.getItem('tavrin.chat.conversations')).toBeNull();
  });
});
