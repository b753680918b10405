import { describe, expect, it } from 'vitest';
import { fold, foldText, queryWords } from './fold';
import { createListedIndex } from './listed';
import { markMatches, rankHit } from './rank';
import { fillStatement, ftsQuery, indexStatements, SEARCH_INDEXES } from '../replica/searchIndex';
import { HITS_PER_GROUP, rankGroups, type PaletteHit, type PaletteSource } from './sources';

describe('accent folding', () => {
  it.each([
    ['Élodie Lefèvre', 'elodie lefevre'],
    ['HÉLÈNE', 'helene'],
    ['Chloé', 'chloe'],
    ['François Garçon', 'francois garcon'],
    ['Cœur Œuvre', 'coeur oeuvre'],
    ['Lætitia', 'laetitia'],
    ['Straße', 'strasse'],
    ['Ñandú Ünal Øster', 'nandu unal oster'],
    ['Bât. C – Apt 403', 'bat. c – apt 403'],
    // Written decomposed (e + combining acute), as some keyboards and files send it.
    ['Rene\u0301e', 'renee'],
    ['', ''],
  ])('folds %j to %j', (text, folded) => {
    expect(fold(text)).toBe(folded);
  });

  it('remembers where each folded character came from', () => {
    // "œ" gives two letters from one; the decomposed "é" gives one from two.
    expect(foldText('Œil e\u0301t')).toEqual({ folded: 'oeil et', origin: [0, 0, 1, 2, 3, 4, 6] });
  });

  it.each([
    ['  Hélène   FONTAINE ', ['helene', 'fontaine']],
    ["l'Hôtel-de-Ville, 12", ['l', 'hotel', 'de', 'ville', '12']],
    ['"dupont*" OR NEAR(', ['dupont', 'or', 'near']],
    ['…  —  ', []],
    ['a b c d e f g h i j', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h']],
  ])('reads the words of %j', (query, words) => {
    expect(queryWords(query)).toEqual(words);
  });

  it('reads at most 200 characters of a search', () => {
    expect(queryWords(`${'a'.repeat(199)} bcd`)).toEqual(['a'.repeat(199)]);
  });
});

describe('ranking', () => {
  it.each([
    // title, detail, hidden, words: each row ranks above the next.
    [['Dupont', '', '', ['dupont']], ['Dupont Marie', '', '', ['dupont']]],
    [['Dupont Marie', '', '', ['dupont']], ['Marie Dupont', '', '', ['dupont']]],
    [['Marie Dupont', '', '', ['dupont']], ['Bail', 'Dupont', '', ['dupont']]],
    [['Bail', 'Dupont', '', ['dupont']], ['Marie Ledupont', '', '', ['dupont']]],
    [['Marie Ledupont', '', '', ['dupont']], ['Bail', '', 'Dupont', ['dupont']]],
    [['Bail', '', 'Dupont', ['dupont']], ['Bail', '', 'Ledupont', ['dupont']]],
    [['Hélène Fontaine', 'Bât. C', '', ['helene', 'fontaine']], ['Fontaine Hélène-Marie', '', '', ['helene', 'fontaine']]],
    [['Évier', '', '', ['evier']], ['Fuite sous l’évier', '', '', ['evier']]],
  ] as [string, string, string, string[]][][])('%j ranks above %j', (better, worse) => {
    const [bt, bd, bh, words] = better as [string, string, string, string[]];
    const [wt, wd, wh] = worse as [string, string, string, string[]];
    expect(rankHit(words, bt, bd, bh)).toBeGreaterThan(rankHit(words, wt, wd, wh));
  });

  it.each([
    [['dupont', 'marie'], 'Dupont Jean', ''],
    [['xyz'], 'Marie', 'Bât. A'],
    [[], 'Marie', ''],
  ])('gives 0 when a word is nowhere: %j in %j', (words, title, detail) => {
    expect(rankHit(words, title, detail)).toBe(0);
  });
});

describe('marking matches', () => {
  const marked = (text: string, words: string[]) =>
    markMatches(text, words)
      .map((part) => (part.marked ? `[${part.text}]` : part.text))
      .join('');

  it.each([
    ['Hélène Fontaine', ['helene'], '[Hélène] Fontaine'],
    ['Hélène Fontaine', ['fon', 'hel'], '[Hél]ène [Fon]taine'],
    ['Cœur de ville', ['coe'], '[Cœ]ur de ville'],
    ['Cœur de ville', ['co'], '[Cœ]ur de ville'],
    ['Rene\u0301e Dubois', ['renee'], '[Rene\u0301e] Dubois'],
    ['Anne Annecy', ['anne'], '[Anne] Annecy'],
    ['Lannes Anne', ['anne'], 'Lannes [Anne]'],
    ['Bât. C – Apt 403', ['403', 'bat'], '[Bât]. C – Apt [403]'],
    ['Dupont', ['xyz'], 'Dupont'],
    ['', ['a'], ''],
  ])('%j with %j reads %j', (text, words, expected) => {
    expect(marked(text, words)).toBe(expected);
  });
});

describe('groups', () => {
  const source = (kind: string): PaletteSource => ({ kind, label: kind, icon: 'x', search: async () => [] });
  const hit = (id: string, title: string, detail?: string): PaletteHit => ({ id, title, ...(detail ? { detail } : {}), open: () => undefined });

  it('orders groups by their best hit, hits by rank, keeps five a group and drops what matches nothing shown', () => {
    const leases = source('leases');
    const items = source('items');
    const modules = source('modules');
    const groups = rankGroups(
      ['martin'],
      [
        { source: modules, hits: [hit('m', 'Comptabilité › Journal')] },
        { source: items, hits: [{ ...hit('i3', 'Relance', 'Email'), matched: true }, hit('i1', 'Relance', 'Email · Claire Martin'), hit('i2', 'Martinez facture'), hit('i4', 'Relance')] },
        { source: leases, hits: Array.from({ length: 8 }, (_, n) => hit(`l${n}`, n === 5 ? 'Martin' : `Paul Martin ${n}`)) },
      ],
    );
    expect(groups.map((group) => group.source.kind)).toEqual(['leases', 'items']);
    expect(groups[0]!.hits.map((h) => h.id)).toEqual(['l5', 'l0', 'l1', 'l2', 'l3']);
    expect(groups[0]!.hits).toHaveLength(HITS_PER_GROUP);
    // i3 matched where it does not show (its source says so): kept, after the others; i4 matched nowhere.
    expect(groups[1]!.hits.map((h) => h.id)).toEqual(['i2', 'i1', 'i3']);
  });
});

describe('listed records', () => {
  it('finds what was listed by folded words, replaces a record of the same id, and forgets all when cleared (at sign-out)', () => {
    const index = createListedIndex<{ id: string; name: string; town: string }>((r) => ({ id: r.id, title: r.name, detail: r.town }));
    index.remember([
      { id: '1', name: 'Hélène Dupré', town: 'Lyon' },
      { id: '2', name: 'Marc Petit', town: 'Évry' },
    ]);
    expect(index.search(['helene'], 10).map((r) => r.id)).toEqual(['1']);
    expect(index.search(['marc', 'evry'], 10).map((r) => r.id)).toEqual(['2']);
    expect(index.search(['marc', 'lyon'], 10)).toEqual([]);
    index.remember([{ id: '1', name: 'Hélène Martin', town: 'Lyon' }]);
    expect(index.search(['dupre'], 10)).toEqual([]);
    expect(index.search(['martin'], 10).map((r) => r.name)).toEqual(['Hélène Martin']);
    index.clear();
    expect(index.search(['helene'], 10)).toEqual([]);
  });
});

describe('replica index statements', () => {
  it('quotes every word as a prefix, so that no search text is read as query syntax', () => {
    expect(ftsQuery(['dupont', 'a"b', 'near'])).toBe('"dupont"* "a""b"* "near"*');
  });

  it('keeps the index in step with inserts, updates and deletes of the sync client’s table, and fills it from rows already there', () => {
    const statements = indexStatements(SEARCH_INDEXES.leases).join('\n');
    expect(statements).toContain('CREATE VIRTUAL TABLE IF NOT EXISTS palette_leases USING fts5(tenant, unit, content=\'\', contentless_delete=1');
    expect(statements).toContain("remove_diacritics 2");
    for (const event of ['INSERT', 'UPDATE', 'DELETE']) expect(statements).toContain(`AFTER ${event} ON ps_data__leases`);
    expect(fillStatement(SEARCH_INDEXES.leases)).toBe(
      "INSERT INTO palette_leases(rowid, tenant, unit) SELECT row.rowid, coalesce(json_extract(row.data, '$.tenant_name'), ''), " +
        "coalesce(json_extract(row.data, '$.unit_ref'), '') FROM ps_data__leases row",
    );
  });
});
