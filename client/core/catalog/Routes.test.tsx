import { act, render, screen, waitFor } from '@testing-library/react';
import { useLayoutEffect, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { createCatalog } from './catalog';
import { navigate } from '../location';
import { selectModule } from './select';
import { Routes } from './Routes';
import { useViewShown } from './viewShown';
import type { ModuleRecord } from './types';

function page(text: string) {
  return () => <p>{text}</p>;
}

function catalogOf(...modules: ModuleRecord[]) {
  const catalog = createCatalog();
  modules.forEach((module) => catalog.register(module));
  return catalog;
}

const feed: ModuleRecord = {
  id: 'feed',
  label: 'Flux',
  icon: 'inbox',
  navItems: [{ icon: 'inbox', label: 'Flux', route: '/feed' }],
  routes: [{ path: '/feed', component: page('flux') }],
};
const rental: ModuleRecord = {
  id: 'rental',
  label: 'Gestion locative',
  icon: 'home',
  navItems: [{ icon: 'file-text', label: 'Baux', route: '/rental/leases' }],
  routes: [{ path: '/rental/leases', component: page('baux') }],
};

function start(hash: string): number {
  window.history.replaceState(null, '', hash);
  return window.history.length;
}

afterEach(() => start('#/'));

describe('Routes', () => {
  it.each(['#/', '#/rental', '#/nowhere'])('replaces %s by the first entry without a history entry', (hash) => {
    const length = start(hash);
    render(<Routes catalog={catalogOf(feed, rental)} />);
    expect(window.location.hash).toBe('#/feed');
    expect(window.history.length).toBe(length);
    expect(screen.getByText('flux')).toBeTruthy();
  });

  it('draws the view of a known path and follows later navigation', () => {
    start('#/rental/leases');
    render(<Routes catalog={catalogOf(feed, rental)} />);
    expect(screen.getByText('baux')).toBeTruthy();

    act(() => navigate('/feed', { replace: true }));
    expect(screen.getByText('flux')).toBeTruthy();
  });

  it('keeps a module chosen while the first view was being drawn', async () => {
    // The rail answers a click as soon as it is drawn, which may be before the fallback of
    // the same draw is applied: the user's choice is the newer one and wins.
    start('#/');
    function ClickDuringDraw() {
      useLayoutEffect(() => selectModule(rental), []);
      return null;
    }
    render(<><Routes catalog={catalogOf(feed, rental)} /><ClickDuringDraw /></>);
    await waitFor(() => expect(screen.getByText('baux')).toBeTruthy());
    expect(window.location.hash).toBe('#/rental/leases');
  });

  it('keeps a kept view drawn while another shows: hidden, without the focus, and as it was when shown again', () => {
    function Counter() {
      const [n, setN] = useState(0);
      const shown = useViewShown();
      return (
        <button type="button" data-shown={shown} onClick={() => setN(n + 1)}>
          compte {n}
        </button>
      );
    }
    const kept: ModuleRecord = { ...feed, routes: [{ path: '/feed', component: Counter, kept: true }] };
    start('#/feed');
    render(<Routes catalog={catalogOf(kept, rental)} />);
    const counter = screen.getByText('compte 0');
    act(() => counter.click());
    counter.focus();
    expect(document.activeElement).toBe(counter);

    act(() => navigate('/rental/leases', { replace: true }));
    expect(screen.getByText('baux')).toBeTruthy();
    const view = counter.closest('.kept-view')!;
    expect([view.classList.contains('kept-view-hidden'), counter.dataset.shown, counter.textContent]).toEqual([true, 'false', 'compte 1']);
    // Keys typed now must not reach it.
    expect(document.activeElement).toBe(document.body);

    act(() => navigate('/feed', { replace: true }));
    expect(screen.queryByText('baux')).toBeNull();
    expect(screen.getByText('compte 1')).toBe(counter);
    expect([view.classList.contains('kept-view-hidden'), counter.dataset.shown]).toEqual([false, 'true']);
  });

  it('does not draw a kept view again to hide or show it', () => {
    let draws = 0;
    function Counted() {
      draws += 1;
      return <p>compté</p>;
    }
    const kept: ModuleRecord = { ...feed, routes: [{ path: '/feed', component: Counted, kept: true }] };
    start('#/feed');
    render(<Routes catalog={catalogOf(kept, rental)} />);
    act(() => navigate('/rental/leases', { replace: true }));
    act(() => navigate('/feed', { replace: true }));
    expect([screen.getByText('compté').closest('.kept-view-hidden'), draws]).toEqual([null, 1]);
  });

  it('stays on "/" with an empty catalog', () => {
    const length = start('#/nowhere');
    const { container } = render(<Routes catalog={catalogOf()} />);
    expect(window.location.hash).toBe('#/');
    expect(window.history.length).toBe(length);
    expect(container.innerHTML).toBe('');
  });

  it('selecting a module adds a history entry; one without nav items does nothing', () => {
    const length = start('#/feed');
    selectModule(rental);
    expect(window.location.hash).toBe('#/rental/leases');
    expect(window.history.length).toBe(length + 1);

    selectModule({ ...rental, navItems: [] });
    expect(window.location.hash).toBe('#/rental/leases');
  });
});
