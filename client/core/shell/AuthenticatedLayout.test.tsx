import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { catalog, navigate, type ModuleRecord } from '../catalog';
import { applyTheme } from '../theme';
import { AuthenticatedLayout } from './AuthenticatedLayout';

const requestSignOut = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock('../session', async (original) => ({ ...(await original<typeof import('../session')>()), requestSignOut }));

const page = (text: string) => () => <p>{text}</p>;

const feed: ModuleRecord = {
  id: 'feed',
  label: 'Flux',
  icon: 'inbox',
  navItems: [{ icon: 'inbox', label: 'Flux', route: '/feed' }],
  routes: [{ path: '/feed', component: page('vue flux') }],
  sidePanel: () => <p>panneau du flux</p>,
};
const rental: ModuleRecord = {
  id: 'rental',
  label: 'Gestion locative',
  icon: 'home',
  navItems: [
    { icon: 'file-text', label: 'Baux', route: '/rental/leases' },
    { icon: 'receipt', label: 'Quittances', route: '/rental/receipts' },
  ],
  routes: [
    { path: '/rental/leases', component: page('vue baux') },
    { path: '/rental/receipts', component: page('vue quittances') },
  ],
};

beforeAll(() => {
  catalog.register(feed);
  catalog.register(rental);
});

afterEach(() => {
  window.history.replaceState(null, '', '#/');
  localStorage.clear();
});

const panel = () => document.querySelector('.side-panel');

describe('authenticated layout', () => {
  it('follows the path: active module, breadcrumb, current nav item and main view', async () => {
    act(() => navigate('/rental/receipts'));
    render(<AuthenticatedLayout email="claire@example.test" />);

    expect(screen.getByTitle('Gestion locative').getAttribute('aria-current')).toBe('page');
    expect(screen.getByTitle('Flux').getAttribute('aria-current')).toBeNull();
    expect(document.querySelector('.titlebar-module')?.textContent).toBe('Gestion locative');
    expect(document.querySelector('.side-panel-heading')?.textContent).toBe('Gestion locative');
    expect(screen.getByRole('link', { name: 'Quittances' }).getAttribute('aria-current')).toBe('page');
    expect(screen.getByRole('link', { name: 'Baux' }).getAttribute('href')).toBe('#/rental/leases');
    expect(screen.getByText('vue quittances')).toBeTruthy();

    fireEvent.click(screen.getByTitle('Flux'));
    await waitFor(() => expect(screen.getByText('vue flux')).toBeTruthy());
    expect(window.location.hash).toBe('#/feed');
    // A module with a panel of its own draws it instead of its links.
    expect(panel()?.textContent).toBe('panneau du flux');
    expect(document.querySelector('.titlebar-module')?.textContent).toBe('Flux');
  });

  it('hides and shows the side panel by its button and by Ctrl+B, and opens it anew each time', () => {
    act(() => navigate('/feed'));
    const { unmount } = render(<AuthenticatedLayout email="claire@example.test" />);
    const toggle = screen.getByTitle('Basculer le panneau (Ctrl+B)');
    expect(toggle.closest('[data-tavrin-drag-region]')).toBeNull();

    fireEvent.click(toggle);
    expect(panel()).toBeNull();
    fireEvent.keyDown(window, { key: 'b', ctrlKey: true });
    expect(panel()).not.toBeNull();
    fireEvent.keyDown(window, { key: 'B', ctrlKey: true, shiftKey: true });
    fireEvent.keyDown(window, { key: 'b' });
    expect(panel()).not.toBeNull();
    fireEvent.keyDown(window, { key: 'B', ctrlKey: true });
    expect(panel()).toBeNull();

    unmount();
    render(<AuthenticatedLayout email="claire@example.test" />);
    expect(panel()).not.toBeNull();
  });

  it('shows the theme in effect wherever it was set, and switches it in one press', () => {
    applyTheme('dark');
    render(<AuthenticatedLayout email="claire@example.test" />);
    expect(screen.getByTitle('Thème clair')).toBeTruthy();

    act(() => applyTheme('light'));
    fireEvent.click(screen.getByTitle('Thème sombre'));
    expect(document.documentElement.dataset.theme).toBe('dark');
    expect(screen.getByTitle('Thème clair')).toBeTruthy();
  });

  it('asks for the sign-out from the rail, and shows the account in the status bar', () => {
    render(<AuthenticatedLayout email="claire@example.test" />);
    expect(screen.getByTitle('Compte connecté').textContent).toBe('claire@example.test');
    fireEvent.click(screen.getByTitle('Se déconnecter — efface les données locales'));
    expect(requestSignOut).toHaveBeenCalledOnce();
  });

  it('opens the palette with Ctrl+K from any field and from the title bar, and finds the modules’ entries', async () => {
    render(<AuthenticatedLayout email="claire@example.test" />);
    const outside = document.body.appendChild(document.createElement('input'));
    outside.focus();
    fireEvent.keyDown(outside, { key: 'k', ctrlKey: true });
    const field = screen.getByRole('combobox');
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: 'quittan' } });
    await waitFor(() => expect(screen.getByRole('option').textContent).toBe('Gestion locative › Quittances'));
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(screen.getByText('vue quittances')).toBeTruthy());
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(outside);

    fireEvent.click(screen.getByTitle('Rechercher (Ctrl+K)'));
    expect(screen.getByRole('dialog', { name: 'Recherche' })).toBeTruthy();
    // Ctrl+K again closes it.
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'k', ctrlKey: true });
    expect(screen.queryByRole('dialog')).toBeNull();
    outside.remove();
  });

  it('names every button drawn as an icon alone, in French', () => {
    applyTheme('dark');
    render(<AuthenticatedLayout email="claire@example.test" />);
    const iconOnly = screen.getAllByRole('button').filter((button) => button.textContent?.trim() === '');
    expect(iconOnly.map((button) => button.getAttribute('aria-label'))).toEqual([
      'Basculer le panneau',
      'Flux',
      'Gestion locative',
      'Thème clair',
      'Se déconnecter',
    ]);
  });
});
