import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { lazyView, VIEW_LOAD_LIMIT_MS, VIEW_NOT_LOADED } from './lazyView';

const Ledger = () => <p>Grand livre</p>;

describe('a view loaded on its first draw', () => {
  it('says it is loading, draws the view, and draws it at once the next time', async () => {
    let arrive: (view: typeof Ledger) => void = () => undefined;
    const load = vi.fn(() => new Promise<typeof Ledger>((resolve) => (arrive = resolve)));
    const View = lazyView(load);
    const first = render(<View />);
    expect(first.container.textContent).toBe('Chargement…');
    await act(async () => arrive(Ledger));
    expect(first.container.textContent).toBe('Grand livre');
    first.unmount();
    expect(render(<View />).container.textContent).toBe('Grand livre');
    expect(load).toHaveBeenCalledOnce();
  });

  it.each([
    ['fails to load', () => Promise.reject(new TypeError('Importing a module script failed.'))],
    ['never arrives', () => new Promise<never>(() => undefined)],
  ])('shows the error with "Réessayer" when its code %s, and loads it again on "Réessayer"', async (_, firstLoad) => {
    vi.useFakeTimers();
    try {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const load = vi.fn(() => Promise.resolve(Ledger)).mockImplementationOnce(firstLoad);
      const View = lazyView(load);
      render(<View />);
      await act(async () => vi.advanceTimersByTimeAsync(VIEW_LOAD_LIMIT_MS));
      expect(screen.getByRole('alert').textContent).toContain(VIEW_NOT_LOADED);
      await act(async () => fireEvent.click(screen.getByText('Réessayer')));
      expect(screen.getByText('Grand livre')).toBeTruthy();
      expect(load).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
