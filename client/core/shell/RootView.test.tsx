import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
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
});
