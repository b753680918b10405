import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSyncStatus } from '../replica/syncStatus';
import { replicaSyncedOnce } from '../../testing/syncStatus';
import { Dialog } from '../views';
import { Palette } from './Palette';
import { recentSearches } from './recent';
import { registerPaletteSource, type PaletteHit } from './sources';

const opened: string[] = [];
const lease = (id: string, title: string, detail: string): PaletteHit => ({ id, title, detail, open: () => opened.push(id) });
const leases = [lease('l1', 'Hélène Fontaine', 'Bât. C – Apt 403'), lease('l2', 'Hélène Marchand', 'Bât. A – Apt 12'), lease('l3', 'Paul Durand', 'Bât. B')];

registerPaletteSource({
  kind: 'leases',
  label: 'Baux',
  icon: 'file-text',
  fromReplica: true,
  search: async (words) => leases.filter((hit) => words.every((word) => hit.title.toLowerCase().normalize('NFD').replace(/\p{M}/gu, '').includes(word))),
});
registerPaletteSource({ kind: 'broken', label: 'En panne', icon: 'x', search: () => Promise.reject(new Error('index gone')) });

beforeEach(replicaSyncedOnce);
afterEach(() => {
  opened.length = 0;
  localStorage.clear();
  vi.restoreAllMocks();
});

function Host({ userId = 'u1' }: { userId?: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        ouvrir
      </button>
      {open && <Palette userId={userId} onClose={() => setOpen(false)} />}
    </>
  );
}

const field = () => screen.getByRole('combobox');
const options = () => screen.queryAllByRole('option');
const selected = () => options().find((option) => option.getAttribute('aria-selected') === 'true');

async function openAndType(text: string) {
  const opener = screen.getByText('ouvrir');
  opener.focus();
  fireEvent.click(opener);
  expect(document.activeElement).toBe(field());
  fireEvent.change(field(), { target: { value: text } });
  // The results box the field controls; a list box only while it holds options.
  await waitFor(() => expect(document.getElementById(field().getAttribute('aria-controls')!)?.dataset.query).toBe(text));
}

describe('palette', () => {
  it('finds as the user types, marks the match, moves with the arrows and opens with Enter', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<Host />);
    await openAndType('helene');
    expect(screen.getByRole('group', { name: 'Baux' })).toBeTruthy();
    // The failing source is left out; the others are shown.
    expect(screen.queryByRole('group', { name: 'En panne' })).toBeNull();
    expect(options().map((option) => option.querySelector('.palette-hit-title')!.innerHTML)).toEqual([
      '<mark>Hélène</mark><span> Fontaine</span>',
      '<mark>Hélène</mark><span> Marchand</span>',
    ]);
    expect(selected()?.dataset.hit).toBe('l1');
    expect(field().getAttribute('aria-activedescendant')).toBe(selected()?.id);

    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(selected()?.dataset.hit).toBe('l2');
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(selected()?.dataset.hit).toBe('l1');
    fireEvent.keyDown(field(), { key: 'ArrowUp' });
    expect(selected()?.dataset.hit).toBe('l2');
    // Tab does not take the focus out of the palette.
    const tab = fireEvent.keyDown(field(), { key: 'Tab' });
    expect(tab).toBe(false);

    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(opened).toEqual(['l2']);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByText('ouvrir'));
    expect(recentSearches('u1')).toEqual(['helene']);
  });

  it('says the replica’s data is arriving, not that nothing is found, before the first synchronisation', async () => {
    resetSyncStatus();
    render(<Host />);
    await openAndType('zzz');
    expect(screen.getByRole('group', { name: 'Baux' }).textContent).toBe('Baux' + 'Les données arrivent… Connexion au service de synchronisation…');
    expect(screen.queryByText('Aucun résultat pour « zzz »')).toBeNull();
    // What it has already is listed, as the other groups.
    fireEvent.change(field(), { target: { value: 'paul' } });
    await waitFor(() => expect(screen.getByRole('listbox').dataset.query).toBe('paul'));
    expect(options().map((option) => option.dataset.hit)).toEqual(['l3']);
    expect(document.querySelector('[data-arriving]')).toBeNull();
  });

  it('says when nothing is found, and Escape closes without opening anything', async () => {
    render(<Host />);
    await openAndType('zzz');
    // An empty list box is no list: the note is read as the dialog's text.
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.getByText('Aucun résultat pour « zzz »')).toBeTruthy();
    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opened).toEqual([]);
    expect(recentSearches('u1')).toEqual([]);
  });

  it('offers the user’s last searches first, latest first, and Enter searches one again', async () => {
    localStorage.setItem('tavrin.palette.recent.u1', JSON.stringify(['paul', 'helene']));
    localStorage.setItem('tavrin.palette.recent.u2', JSON.stringify(['autre']));
    render(<Host />);
    fireEvent.click(screen.getByText('ouvrir'));
    expect(options().map((option) => option.textContent)).toEqual(['paul', 'helene']);
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect((field() as HTMLInputElement).value).toBe('helene');
    await waitFor(() => expect(options().map((option) => option.dataset.hit)).toEqual(['l1', 'l2']));
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(recentSearches('u1')).toEqual(['helene', 'paul']);
  });

  it('keeps only the answer of the latest text', async () => {
    render(<Host />);
    await openAndType('paul');
    act(() => {
      fireEvent.change(field(), { target: { value: 'hel' } });
      fireEvent.change(field(), { target: { value: 'helene f' } });
    });
    await waitFor(() => expect(screen.getByRole('listbox').dataset.query).toBe('helene f'));
    expect(options().map((option) => option.dataset.hit)).toEqual(['l1']);
  });

  it('closes on a click beside it even with a search typed, and keeps the focus over a dialog open beneath', async () => {
    function OverForm() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <Dialog className="form" label="Formulaire" onClose={() => undefined}>
            <input aria-label="Nom" />
            <button type="button" onClick={() => setOpen(true)}>
              chercher
            </button>
          </Dialog>
          {open && <Palette userId="u1" onClose={() => setOpen(false)} />}
        </>
      );
    }
    render(<OverForm />);
    const opener = screen.getByText('chercher');
    opener.focus();
    fireEvent.click(opener);
    // The palette, opened last, holds the focus: the form's own trap leaves it be.
    expect(document.activeElement).toBe(field());
    fireEvent.change(field(), { target: { value: 'helene' } });
    await waitFor(() => expect(screen.getByRole('listbox').dataset.query).toBe('helene'));
    // A press on a result leaves the focus in the field.
    expect(fireEvent.mouseDown(options()[0]!)).toBe(false);
    const backdrop = screen.getByRole('dialog', { name: 'Recherche' }).parentElement!;
    fireEvent.mouseDown(backdrop);
    fireEvent.click(backdrop);
    expect(screen.queryByRole('dialog', { name: 'Recherche' })).toBeNull();
    expect(opened).toEqual([]);
    // The focus is back in the form, which keeps it inside again.
    expect(document.activeElement).toBe(opener);
    const outside = document.body.appendChild(document.createElement('button'));
    outside.focus();
    expect(document.activeElement).toBe(screen.getByLabelText('Nom'));
    outside.remove();
  });

  it.each([['not json'], ['{"a":1}'], ['[1, "paul", null]']])('reads a stored list it cannot use (%s) as what it can', (stored) => {
    localStorage.setItem('tavrin.palette.recent.u1', stored);
    expect(recentSearches('u1')).toEqual(stored.includes('paul') ? ['paul'] : []);
  });
});
