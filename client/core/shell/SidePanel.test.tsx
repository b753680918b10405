import { act, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { useViewShown, type ModuleRecord } from '../catalog';
import { SidePanel } from './SidePanel';

function CounterPanel() {
  const [n, setN] = useState(0);
  return (
    <button type="button" data-shown={useViewShown()} onClick={() => setN(n + 1)}>
      filtres {n}
    </button>
  );
}

const feed: ModuleRecord = {
  id: 'feed',
  label: 'Flux',
  icon: 'inbox',
  navItems: [{ icon: 'inbox', label: 'Flux', route: '/feed' }],
  routes: [],
  sidePanel: CounterPanel,
  keptPanel: true,
};
const rental: ModuleRecord = {
  id: 'rental',
  label: 'Gestion locative',
  icon: 'home',
  navItems: [{ icon: 'file-text', label: 'Baux', route: '/rental/leases' }],
  routes: [],
};

describe('side panel', () => {
  it('keeps a kept panel drawn while another module shows: hidden, without the focus, and as it was when shown again', () => {
    const { rerender } = render(<SidePanel active={feed} path="/feed" />);
    const counter = screen.getByText('filtres 0');
    act(() => counter.click());
    counter.focus();

    rerender(<SidePanel active={rental} path="/rental/leases" />);
    expect(screen.getByRole('link', { name: 'Baux' })).toBeTruthy();
    const box = counter.closest('.kept-view')!;
    expect([box.classList.contains('kept-view-hidden'), counter.dataset.shown, counter.textContent]).toEqual([true, 'false', 'filtres 1']);
    expect(document.activeElement).toBe(document.body);

    rerender(<SidePanel active={feed} path="/feed" />);
    expect(screen.queryByRole('link', { name: 'Baux' })).toBeNull();
    expect(screen.getByText('filtres 1')).toBe(counter);
    expect([box.classList.contains('kept-view-hidden'), counter.dataset.shown]).toEqual([false, 'true']);
    // Drawn once: the module's own heading is not drawn beside it.
    expect(document.querySelectorAll('.side-panel > *')).toHaveLength(1);
  });

  it('draws a panel that is not kept anew at each visit, and nothing hidden for it', () => {
    const plain: ModuleRecord = { ...feed, keptPanel: undefined };
    const { rerender } = render(<SidePanel active={plain} path="/feed" />);
    act(() => screen.getByText('filtres 0').click());
    rerender(<SidePanel active={rental} path="/rental/leases" />);
    expect(screen.queryByText(/filtres/)).toBeNull();
    rerender(<SidePanel active={plain} path="/feed" />);
    expect(screen.getByText('filtres 0')).toBeTruthy();
    expect(document.querySelector('.kept-view')).toBeNull();
  });
});
