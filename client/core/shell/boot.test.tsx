import { act, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { catalog, type ModuleRecord } from '../catalog';
import { boot } from './boot';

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
