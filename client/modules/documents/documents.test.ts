import { describe, expect, it } from 'vitest';
import { documentsFrom } from './document';
import { dateText, iconFor, sizeText } from './format';
import { MOST_REFRESHES, refreshDelay, statusText } from './scan';

describe('size text', () => {
  it.each([
    [0, '0 o'],
    [512, '512 o'],
    [1023, '1023 o'],
    [1024, '1 Ko'],
    [1535, '1 Ko'],
    [1536, '2 Ko'], // a half rounds upward
    [1024 * 1024 - 1, '1024 Ko'],
    [1024 * 1024, '1.0 Mo'],
    [1_572_864, '1.5 Mo'],
    [1024 * 1024 + 52_428, '1.0 Mo'], // just below 1.05
    [1024 * 1024 + 52_429, '1.1 Mo'], // just past 1.05
    [2560, '3 Ko'], // 2.5: upward, not to the even neighbour
    [1_310_720, '1.3 Mo'], // exactly 1.25
    [3_407_872, '3.3 Mo'], // exactly 3.25
    [10_433_331, '9.9 Mo'],
    [10_433_332, '10.0 Mo'],
    [3 * 1024 ** 3, '3072.0 Mo'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
});

describe('icon of a document', () => {
  it.each([
    ['image/png', 'image'],
    ['image/svg+xml', 'image'],
    ['application/pdf', 'file-text'],
    ['application/pdf; charset=binary', 'file'],
    ['video/mp4', 'file-video'],
    ['audio/mpeg', 'file-audio'],
    ['application/zip', 'file'],
    ['text/plain', 'file'],
    ['', 'file'],
    [null, 'file'],
    [undefined, 'file'],
  ])('%s gives %s', (type, icon) => {
    expect(iconFor(type)).toBe(icon);
  });
});

describe('listing answer', () => {
  it('reads the French short date, and a document without a usable path as offering no action', () => {
    expect(dateText('2026-02-03T12:00:00.000Z')).toBe('03/02/2026');
    expect(dateText('pas une date')).toBe('');
    const [pending, stored] = documentsFrom([
      { id: 'a', name: 'x.pdf', content_type: 'application/pdf', folder_path: '', size_bytes: 10, updated_at: '', path: null, status: 'PENDING' },
      { id: 'b', name: 'y.pdf', path: 't/b/y.pdf' },
    ]);
    expect([pending?.path, pending?.status]).toEqual([null, 'PENDING']);
    expect(stored?.path).toBe('t/b/y.pdf');
    expect(() => documentsFrom({ message: 'non' })).toThrow();
  });
});

describe('following a scan', () => {
  it.each([
    [0, 2_000],
    [1, 4_000],
    [2, 8_000],
    [3, 16_000],
    [4, 30_000], // doubled no further than 30 s
    [MOST_REFRESHES - 1, 30_000],
    [MOST_REFRESHES, null], // then the view stops asking by itself
    [MOST_REFRESHES + 5, null],
  ])('after %i refreshes, waits %s ms', (done, wait) => {
    expect(refreshDelay(done)).toBe(wait);
  });

  it.each([
    ['PENDING', 'Analyse en cours…'],
    ['SCANNING', 'Analyse en cours…'],
    ['scanning', 'Analyse en cours…'],
    ['CLEAN', 'Sain'],
    ['PROCESSED', 'Traité'],
    ['INFECTED', 'Infecté'],
    ['FAILED', 'Échec de l’analyse'],
    ['UPLOADED_SOMEWHERE', 'Statut inconnu'],
    ['', '—'],
  ])('status %s reads %s', (status, text) => {
    expect(statusText(status)).toBe(text);
  });
});
