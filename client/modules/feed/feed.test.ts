import { describe, expect, it } from 'vitest';
import { alertNotice, alertsSummary } from './alerts';
import { categoryLook } from './categories';
import { priorityColour } from './priority';
import { feedQuery } from './query';
import { filterByChannels, settleSelection } from './selection';
import { relativeAge, snoozeDeadline } from './time';

// Wall-clock rules are checked in the users' zone, across its daylight-saving changes.
process.env.TZ = 'Europe/Paris';

describe('feed query', () => {
  it.each([
    ['all', 'priority', "WHERE status != 'ARCHIVED' ORDER BY priority ASC, updated_at DESC"],
    ['new', 'recent', "WHERE status IN ('NEW', 'SEEN', 'DEGRADED') ORDER BY updated_at DESC"],
    ['progress', 'priority', "WHERE status IN ('IN_PROGRESS', 'WAITING_REPLY') ORDER BY priority ASC, updated_at DESC"],
    ['snoozed', 'recent', "WHERE status IN ('SNOOZED', 'DEFERRED') ORDER BY updated_at DESC"],
    ['done', 'priority', "WHERE status IN ('DONE', 'AUTO_CLOSED') ORDER BY priority ASC, updated_at DESC"],
    ['trash', 'recent', "WHERE status = 'ARCHIVED' ORDER BY updated_at DESC"],
    ['nonsense', 'recent', "WHERE status != 'ARCHIVED' ORDER BY updated_at DESC"],
    ["x' OR 1=1 --", 'priority', "WHERE status != 'ARCHIVED' ORDER BY priority ASC, updated_at DESC"],
  ] as const)('tab %s sorted by %s', (tab, sort, clauses) => {
    expect(feedQuery(tab, sort)).toBe(`SELECT * FROM actionable_items ${clauses} LIMIT 200`);
  });
});

describe('channel filter', () => {
  const rows = ['EMAIL', 'AG', 'INFO', 'FAX', null, 'CALL'].map((category, n) => ({ id: String(n), category }));
  it.each([
    [[], ['0', '1', '2', '3', '4', '5']],
    [['EMAIL'], ['0']],
    [['EMAIL', 'CALL'], ['0', '5']],
    [['DOCUMENT'], []],
  ])('channels %j keep %j', (channels, kept) => {
    expect(filterByChannels(rows, new Set(channels)).map((r) => r.id)).toEqual(kept);
  });
});

describe('selection rule', () => {
  const rows = [{ id: 'a' }, { id: 'b' }];
  it.each([
    [[], 'a', null],
    [[], null, null],
    [rows, null, 'a'],
    [rows, 'b', 'b'],
    [rows, 'gone', 'a'],
  ] as const)('rows %j, selected %s → %s', (list, selected, expected) => {
    expect(settleSelection(list, selected)).toBe(expected);
  });
});

describe('relative age', () => {
  const now = Date.parse('2025-03-03T12:00:00.000Z');
  const ago = (minutes: number) => new Date(now - minutes * 60_000).toISOString();
  it.each([
    [undefined, ''],
    ['', ''],
    ['hier', ''],
    [new Date(now + 3_600_000).toISOString(), "à l'instant"],
    [ago(0.99), "à l'instant"],
    [ago(1), '1 min'],
    [ago(59), '59 min'],
    [ago(60), '1 h'],
    [ago(1439), '23 h'],
    [ago(1440), '1 j'],
    [ago(12 * 1440 + 5), '12 j'],
  ])('%s gives %j', (timestamp, text) => {
    expect(relativeAge(timestamp, now)).toBe(text);
  });
});

describe('snooze deadline in Paris', () => {
  it.each([
    ['any time of a winter day', '2025-03-03T10:15:00+01:00', '2025-03-04T07:00:00.000Z'],
    ['late evening', '2025-03-03T23:30:00+01:00', '2025-03-04T07:00:00.000Z'],
    ['just after midnight: the next calendar day, not this morning', '2025-03-04T00:30:00+01:00', '2025-03-05T07:00:00.000Z'],
    ['the eve of summer time', '2025-03-29T23:30:00+01:00', '2025-03-30T06:00:00.000Z'],
    ['the night clocks go forward', '2025-03-30T01:30:00+01:00', '2025-03-31T06:00:00.000Z'],
    ['the eve of winter time', '2025-10-25T22:00:00+02:00', '2025-10-26T07:00:00.000Z'],
    ['the repeated hour when clocks go back', '2025-10-26T02:30:00+01:00', '2025-10-27T07:00:00.000Z'],
    ['new year’s eve', '2025-12-31T23:59:59+01:00', '2026-01-01T07:00:00.000Z'],
  ])('%s', (_, pressedAt, deadline) => {
    expect(snoozeDeadline(new Date(pressedAt))).toBe(deadline);
  });
});

describe('looks', () => {
  it.each([
    ['1', '--color-critical'],
    ['2', '--color-high'],
    ['3', '--color-normal'],
    [null, '--color-normal'],
    ['', '--color-normal'],
    ['4', '--color-info'],
    ['10', '--color-info'],
    ['urgent', '--color-info'],
  ])('priority %j is drawn in %s', (priority, colour) => {
    expect(priorityColour(priority)).toBe(colour);
  });

  it.each([
    ['EMAIL', 'Email', '--color-channel-email'],
    ['INVOICE', 'Facture', '--color-warning'],
    ['AG', 'AG', '--color-accent'],
    ['INFO', 'Info', '--color-channel-portail'],
    ['FAX', 'FAX', '--color-info'],
    ['constructor', 'constructor', '--color-info'],
    [null, '—', '--color-info'],
  ])('category %j reads %s in %s', (code, label, colour) => {
    expect(categoryLook(code)).toEqual({ label, colour });
  });
});

describe('notification of an urgent item', () => {
  it('shows the title and the category with the summary’s first line, never the message', () => {
    const row: Parameters<typeof alertNotice>[0] = { id: 'i1', title: 'Fuite au 3e', category: 'INCIDENT', priority: '1', ai_summary: null };
    const cases: [Partial<typeof row>, { title: string; body: string }][] = [
      [{ ai_summary: '\n  Dégât des eaux signalé \nCode de la porte : 4521B' }, { title: 'Fuite au 3e', body: 'Incident — Dégât des eaux signalé' }],
      [{}, { title: 'Fuite au 3e', body: 'Incident' }],
      [{ title: '  ', category: 'EMAIL', ai_summary: 'Relance' }, { title: 'Nouveau signal urgent', body: 'Email — Relance' }],
      [{ title: null, category: null }, { title: 'Nouveau signal urgent', body: '—' }],
    ];
    for (const [change, notice] of cases) expect(alertNotice({ ...row, ...change })).toEqual(notice);
  });

  it('tells the rest of a large sync in one summary, in the singular or the plural', () => {
    expect(alertsSummary(1).title).toBe('1 autre signal urgent');
    expect(alertsSummary(38).title).toBe('38 autres signaux urgents');
  });
});
