import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { catalog, currentPath, navigate } from '../catalog';
import { setAnon, setAuthed } from '../session/store';
import { RootView } from './RootView';

const record = { userId: 'u1', tenantId: 't1', email: 'claire@example.test', roles: [], expiresAt: '', token: 'tok' };

describe('root view', () => {
  it('follows the session state: opening line, then login, then the layout, then login again', () => {
    render(<RootView />);
    expect(screen.getByText('Ouverture de la session…')).toBeTruthy();
    expect(document.querySelector('input[type=email]')).toBeNull();

    act(() => setAnon());
    expect(screen.queryByText('Ouverture de la session…')).toBeNull();
    expect(document.querySelector('input[type=email]')).not.toBeNull();

    act(() => setAuthed(record));
    expect(document.querySelector('input[type=email]')).toBeNull();
    expect(screen.getByTitle('Compte connecté').textContent).toBe('claire@example.test');
    expect(screen.getByTitle('Se déconnecter — efface les données locales')).toBeTruthy();

    act(() => setAnon());
    expect(document.querySelector('.status-bar')).toBeNull();
    expect(document.querySelector('input[type=email]')).not.toBeNull();
  });

  it('lands whoever signs in next on the first module, and keeps the address of a restored session', () => {
    const Nothing = () => null;
    for (const id of ['feed', 'contacts']) {
      catalog.register({ id, label: id, icon: 'inbox', navItems: [{ icon: 'inbox', label: id, route: `/${id}` }], routes: [{ path: `/${id}`, component: Nothing }] });
    }
    navigate('/contacts', { replace: true });
    setAuthed(record);
    render(<RootView />);
    expect(currentPath()).toBe('/contacts');
    act(() => setAnon());
    act(() => setAuthed({ ...record, userId: 'u2', email: 'marc@example.test' }));
    expect(currentPath()).toBe('/feed');
  });
});
