import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api';
import { createUndoScope, forgetRemovals, UNDO_DELAY_MS, type UndoScope } from './undo';
import { UndoToast } from './UndoToast';
import { useUndo } from './useUndo';

interface Clock {
  scope: UndoScope;
  /** Each removal's sends, by key. */
  sends: string[];
  /** Keys whose removal went through and was followed by `after`. */
  afters: string[];
  remove: (key: string, answer?: () => Promise<unknown>) => void;
  wait: (ms: number) => Promise<void>;
}

const ok = () => Promise.resolve();

function clock(): Clock {
  const scope = createUndoScope();
  const sends: string[] = [];
  const afters: string[] = [];
  return {
    scope,
    sends,
    afters,
    remove: (key, answer = ok) =>
      scope.remove({
        key,
        done: `« ${key} » supprimé`,
        refused: `« ${key} » non supprimé`,
        local: () => {
          sends.push(key);
          return answer();
        },
        after: () => afters.push(key),
      }),
    wait: async (ms) => {
      await vi.advanceTimersByTimeAsync(ms);
    },
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('undoing a removal', () => {
  it.each<[string, (c: Clock) => Promise<void>, { sends: string[]; hidden: string[]; notice: string | null; afters: string[] }]>([
    [
      'waits the whole delay, then sends it and keeps the row hidden',
      async (c) => {
        c.scope.attach();
        c.remove('a');
        await c.wait(UNDO_DELAY_MS - 1);
        expect(c.sends).toEqual([]);
        expect(c.scope.get().notice).toMatchObject({ kind: 'waiting', text: '« a » supprimé' });
        await c.wait(1);
      },
      { sends: ['a'], hidden: ['a'], notice: null, afters: ['a'] },
    ],
    [
      'never sends what "Annuler" took back, and shows its row again',
      async (c) => {
        c.scope.attach();
        c.remove('a');
        await c.wait(UNDO_DELAY_MS - 1);
        c.scope.cancel();
        await c.wait(10 * UNDO_DELAY_MS);
      },
      { sends: [], hidden: [], notice: null, afters: [] },
    ],
    [
      'sends at once when the view is left, without reloading a view that is gone',
      async (c) => {
        const leave = c.scope.attach();
        c.remove('a');
        await c.wait(10);
        leave();
        await c.wait(0);
        expect(c.sends).toEqual(['a']);
        await c.wait(10 * UNDO_DELAY_MS);
      },
      { sends: ['a'], hidden: [], notice: null, afters: [] },
    ],
    [
      'waits on while another view of the same rows is still shown',
      async (c) => {
        c.scope.attach();
        const leave = c.scope.attach();
        c.remove('a');
        leave();
        leave(); // said twice, counted once
        await c.wait(UNDO_DELAY_MS - 1);
        expect(c.sends).toEqual([]);
        await c.wait(1);
      },
      { sends: ['a'], hidden: ['a'], notice: null, afters: ['a'] },
    ],
    [
      'sends the waiting removal at once when another one is asked',
      async (c) => {
        c.scope.attach();
        c.remove('a');
        await c.wait(100);
        c.remove('b');
        await c.wait(0);
        expect(c.sends).toEqual(['a']);
        expect(c.scope.get().notice).toMatchObject({ kind: 'waiting', key: 'b' });
        await c.wait(UNDO_DELAY_MS);
      },
      { sends: ['a', 'b'], hidden: ['a', 'b'], notice: null, afters: ['a', 'b'] },
    ],
    [
      'shows the refusal of the delayed request and brings the row back',
      async (c) => {
        c.scope.attach();
        c.remove('a', () => Promise.reject(new ApiError(409, 'Résidence encore rattachée à 2 baux : suppression impossible')));
        await c.wait(UNDO_DELAY_MS);
      },
      {
        sends: ['a'],
        hidden: [],
        notice: '« a » non supprimé — Résidence encore rattachée à 2 baux : suppression impossible',
        afters: [],
      },
    ],
    [
      'reads a transport failure in French',
      async (c) => {
        c.scope.attach();
        c.remove('a', () => Promise.reject(new TypeError('Failed to fetch')));
        await c.wait(UNDO_DELAY_MS);
      },
      { sends: ['a'], hidden: [], notice: '« a » non supprimé — Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez', afters: [] },
    ],
    [
      'drops what still waits once sign-out has settled the rest, and ignores the answers still on their way',
      async (c) => {
        c.scope.attach();
        let refuse!: (failure: unknown) => void;
        c.remove('a', () => new Promise((_, reject) => (refuse = reject)));
        c.remove('b');
        forgetRemovals();
        refuse(new ApiError(401, 'Session expirée'));
        await c.wait(10 * UNDO_DELAY_MS);
      },
      { sends: ['a'], hidden: [], notice: null, afters: [] },
    ],
  ])('%s', async (_, steps, expected) => {
    const c = clock();
    await steps(c);
    const { hidden, notice } = c.scope.get();
    expect({ sends: c.sends, hidden: [...hidden], notice: notice?.text ?? null, afters: c.afters }).toEqual(expected);
  });

  it('the notice appears inside a live region that was in the page before it, so that it is read out', () => {
    const scope = createUndoScope();
    function View() {
      return <UndoToast undo={useUndo(scope)} />;
    }
    const view = render(<View />);
    const region = view.container.querySelector('[aria-live="polite"]');
    expect(region?.textContent).toBe('');
    act(() => scope.remove({ key: 'a', done: 'a supprimé', refused: 'a non supprimé', local: ok }));
    expect(view.container.querySelector('[aria-live="polite"]')).toBe(region);
    expect(region?.querySelector('[role="status"]')?.textContent).toBe('a supprimé' + 'Annuler');
    view.unmount();
  });

  it('a view that closes sends what waits', async () => {
    const scope = createUndoScope();
    const send = vi.fn(() => Promise.resolve());
    function View() {
      const undo = useUndo(scope);
      return <p>{[...undo.hidden].join()}</p>;
    }
    const view = render(<View />);
    act(() => scope.remove({ key: 'a', done: 'a supprimé', refused: 'a non supprimé', local: send }));
    expect(view.container.textContent).toBe('a');
    view.unmount();
    expect(send).toHaveBeenCalledOnce();
  });
});
