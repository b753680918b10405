import { afterEach, describe, expect, it } from 'vitest';
import { catalog, currentPath, navigate } from '../catalog';
import { setAnon, setAuthed } from '../session/store';
import { landSignInsOnFirstModule } from './landing';

const record = { userId: 'u1', tenantId: 't1', email: 'claire@example.test', roles: [], expiresAt: '', token: 'tok' };
const Nothing = () => null;
for (const id of ['feed', 'contacts']) {
  catalog.register({ id, label: id, icon: 'inbox', navItems: [{ icon: 'inbox', label: id, route: `/${id}` }], routes: [{ path: `/${id}`, component: Nothing }] });
}

let stop: () => void = () => undefined;
afterEach(() => stop());

describe('landing after sign-in', () => {
  it('keeps the address of a restored session and of the login view, and lands the next user on the first module', () => {
    navigate('/contacts', { replace: true });
    stop = landSignInsOnFirstModule();
    // Restored at start: loading, then authed.
    setAuthed(record);
    expect(currentPath()).toBe('/contacts');
    setAnon();
    expect(currentPath()).toBe('/contacts');
    setAuthed({ ...record, userId: 'u2', email: 'marc@example.test' });
    expect(currentPath()).toBe('/feed');
    // A fresh record for the same session changes nothing.
    navigate('/contacts', { replace: true });
    setAuthed({ ...record, userId: 'u2', email: 'marc@example.test' });
    expect(currentPath()).toBe('/contacts');
  });
});
