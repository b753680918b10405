import { describe, expect, it } from 'vitest';
import { addressLine, buildingBody, buildingPath, readBuildings, UNREADABLE } from './building';
import { meetingDetail, meetingTitle, readMeetings } from './meeting';
import { gridLines } from './gridLines';

describe('address line', () => {
  it.each([
    ['12 rue Paul Bert', '69003', 'Lyon', '12 rue Paul Bert, 69003 Lyon'],
    ['12 rue Paul Bert', '', 'Lyon', '12 rue Paul Bert, Lyon'],
    ['12 rue Paul Bert', '69003', '', '12 rue Paul Bert, 69003'],
    ['12 rue Paul Bert', '', '', '12 rue Paul Bert'],
    ['', '69003', 'Lyon', '69003 Lyon'],
    ['', '', 'Lyon', 'Lyon'],
    ['', '69003', '', '69003'],
    ['', '', '', '—'],
    [' ', '', '', ' '],
  ])('%j, %j, %j → %j', (address, postalCode, city, line) => {
    expect(addressLine({ address, postalCode, city })).toBe(line);
  });
});

describe('meeting lines', () => {
  it.each([
    ['extraordinary', 'Les Chartrons', 'AG extraordinaire · Les Chartrons'],
    ['extraordinary', '', 'AG extraordinaire'],
    ['ordinary', 'Villa Océane', 'AG ordinaire · Villa Océane'],
    ['Extraordinary', '', 'AG ordinaire'],
    ['extraordinaire', 'X', 'AG ordinaire · X'],
    ['', '', 'AG ordinaire'],
  ])('title of type %j, building %j → %j', (type, building, title) => {
    expect(meetingTitle({ type, building })).toBe(title);
  });

  it.each([
    ['2026-03-14', 62, '14/03/2026 · quorum 62%'],
    ['2026-03-14', 0, '14/03/2026 · quorum 0%'],
    ['2026-03-14', 33.5, '14/03/2026 · quorum 33.5%'],
    ['2026-03-14', null, '14/03/2026'],
    ['2026-03-14T18:30:00.000Z', null, '14/03/2026'],
    ['', 62, '— · quorum 62%'],
    ['bientôt', null, 'bientôt'], // what cannot be read as a date is shown as it came
    ['14 mars', null, '14 mars'],
  ])('detail of %j with quorum %j → %j', (date, quorum, detail) => {
    expect(meetingDetail({ date, quorum })).toBe(detail);
  });

  it('reads an absent type, building or quorum as ordinary, none and unknown', () => {
    const [m] = readMeetings([{ id: 'm1', date: '2026-01-05', status: 'Tenue' }]);
    expect(m).toEqual({ id: 'm1', type: '', building: '', date: '2026-01-05', quorum: null, status: 'Tenue' });
    expect(meetingTitle(m!)).toBe('AG ordinaire');
    expect(meetingDetail(m!)).toBe('05/01/2026');
    expect(readMeetings([{ id: 'm2', building: null, quorum: 0 }])[0]).toMatchObject({ building: '', quorum: 0 });
  });

  it.each([[{}], [[{ type: 'ordinary' }]], [[{ id: 'm', quorum: '50' }]], [[{ id: 'm', status: 3 }]], [[null]]])(
    'refuses the answer %j',
    (answer) => {
      expect(() => readMeetings(answer)).toThrow(UNREADABLE);
    },
  );
});

describe('buildings on the wire', () => {
  it('reads the service names, empty texts for absent ones, and sends the six fields back', () => {
    const [b] = readBuildings([{ id: 'b1', name: 'Résidence', postal_code: '33000', city: null, country: 'BE', lots_count: 12 }]);
    expect(b).toEqual({ id: 'b1', name: 'Résidence', address: '', postalCode: '33000', city: '', country: 'BE', lotsCount: 12 });
    expect(buildingBody(b!)).toEqual({ name: 'Résidence', address: '', city: '', postal_code: '33000', country: 'BE', lots_count: 12 });
    expect(readBuildings([{ id: 'b2', name: 'Sans lots' }])[0]?.lotsCount).toBe(0);
  });

  it.each([[null], [[{ name: 'x' }]], [[{ id: 'b', name: 'x', lots_count: '3' }]], [[{ id: 'b', name: 'x', city: 7 }]]])(
    'refuses the answer %j',
    (answer) => {
      expect(() => readBuildings(answer)).toThrow(UNREADABLE);
    },
  );

  it('puts the id in the path as one segment', () => {
    expect(buildingPath('a/b?c')).toBe('/api/v1/modules/syndic/buildings/a%2Fb%3Fc');
  });
});

describe('lines of cards', () => {
  it.each([
    [1, [['a'], ['b'], ['c'], ['d']]],
    [2, [['a', 'b'], ['c', 'd']]],
    [3, [['a', 'b', 'c'], ['d']]],
  ])('%i column(s)', (columns, lines) => {
    expect(gridLines(['a', 'b', 'c', 'd'], columns)).toEqual(lines);
  });
});
