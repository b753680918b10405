import { act, fireEvent, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { catalog, type ModuleRecord } from '../catalog';
import { setAnon } from '../session/store';
import { boot } from './boot';
import { signedOutMarkup } from './prerender';

// What the page looked like when the session restore was started.
const seenAtRestore = vi.hoisted(() => [] as { theme?: string; modules: string[]; drawn: string }[]);
vi.mock('../session', async (original) => {
  const actual = await original<typeof import('../session')>();
  const { catalog: pageCatalog } = await import('../catalog');
  return {
    ...actual,
    restoreSession: vi.fn(async () => {
      seenAtRestore.push({
        theme: document.documentElement.dataset.theme,
        modules: pageCatalog.list().map((m) => m.id),
        drawn: document.getElementById('root')?.innerHTML ?? '',
      });
    }),
  };
});

const record = (id: string): ModuleRecord => ({ id, label: id, icon: 'inbox', navItems: [], routes: [] });

function rootElement(): HTMLElement {
  const root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  return root;
}

afterEach(() => {
  removeFakeBridge();
  delete document.documentElement.dataset.firstView;
  document.getElementById('root')?.remove();
  localStorage.clear();
  seenAtRestore.length = 0;
});

describe('boot sequence', () => {
  it('applies the theme and registers the modules before the restore starts, and draws after it', async () => {
    localStorage.setItem('tavrin.theme', 'light');
    const { calls } = installFakeBridge({
      'plugin:event|listen': () => 1,
      'plugin:log|log': () => null,
      'plugin:updater|check': () => null,
    });
    const container = rootElement();
    let root: ReturnType<typeof boot> | undefined;
    act(() => {
      root = boot([record('feed'), record('rental')], container);
    });

    expect(seenAtRestore).toEqual([{ theme: 'light', modules: ['feed', 'rental'], drawn: '' }]);
    expect(container.textContent).toContain('Ouverture de la session…');
    // Started in the background, whatever the session: the start record and the update check.
    await waitFor(() =>
      expect(calls.map((c) => c.cmd)).toEqual(expect.arrayContaining(['plugin:event|listen', 'plugin:log|log', 'plugin:updater|check'])),
    );
    expect(calls.find((c) => c.cmd === 'plugin:log|log')?.args.message).toBe(`TAVRIN started — ${navigator.userAgent}`);
    act(() => root!.unmount());
  });

  it('stops before the restore and the first drawing when a module id is refused', () => {
    const container = rootElement();
    expect(() => boot([record('ok'), record('Not_Valid')], container)).toThrow(/cannot exist in the extension catalog/);
    expect(seenAtRestore).toEqual([]);
    expect(container.innerHTML).toBe('');
    expect(catalog.list().map((m) => m.id)).toContain('ok');
  });
});

// The start page holds the signed-out view drawn at build time, which its script shows or
// hides before the client's code has loaded.
describe('boot over the start page’s view', () => {
  const hostAnswers = { 'plugin:event|listen': () => 1, 'plugin:log|log': () => null, 'plugin:updater|check': () => null };

  it('draws over it at its first commit when the start page hid it for another view', async () => {
    installFakeBridge(hostAnswers);
    const container = rootElement();
    container.innerHTML = signedOutMarkup();
    document.documentElement.dataset.firstView = 'pending';
    // As in the page: no test's act() to flush what boot leaves for later.
    const acting = (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT;
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
    try {
      const shown = container.querySelector('form');
      const root = boot([record('feed')], container);
      // Still hidden by the start page's style until the client's view replaces it.
      expect(shown?.isConnected).toBe(true);
      expect(document.documentElement.dataset.firstView).toBe('pending');
      await waitFor(() => expect(shown?.isConnected).toBe(false));
      expect(container.querySelector('.app')).not.toBeNull();
      expect(document.documentElement.dataset.firstView).toBeUndefined();
      root.unmount();
    } finally {
      (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = acting;
    }
  });

  it('takes it over as it is when it is the view drawn first, with what was typed, and the form then answers', async () => {
    installFakeBridge(hostAnswers);
    setAnon();
    const container = rootElement();
    container.innerHTML = signedOutMarkup();
    document.documentElement.dataset.firstView = 'signed-out';
    const shown = [...container.querySelectorAll('*')];
    // Typed before the client took the form over.
    container.querySelector<HTMLInputElement>('input[type="email"]')!.value = 'claire@exemple.test';
    const errors = vi.spyOn(console, 'error');
    let root: ReturnType<typeof boot> | undefined;
    await act(async () => {
      root = boot([record('feed')], container);
    });
    expect(errors).not.toHaveBeenCalled();
    // The same elements: taken over, not drawn again.
    const email = container.querySelector<HTMLInputElement>('input[type="email"]')!;
    const password = container.querySelector<HTMLInputElement>('input[type="password"]')!;
    expect(shown).toContain(email);
    expect(shown).toContain(password);
    const submit = container.querySelector<HTMLButtonElement>('button[type="submit"]')!;
    expect(email.value).toBe('claire@exemple.test');
    expect(submit.disabled).toBe(true);
    fireEvent.change(password, { target: { value: 'secret' } });
    expect(submit.disabled).toBe(false);
    act(() => root!.unmount());
  });
});
