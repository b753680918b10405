import { describe, expect, it } from 'vitest';
import { incidentAge, incidentByline } from './incidents';
import { tomorrowAtEight } from './intent';

process.env.TZ = 'Europe/Paris';

const now = Date.parse('2025-03-03T12:00:00.000Z');
const ago = (hours: number) => new Date(now - hours * 3_600_000).toISOString();

describe('incident age', () => {
  it.each([
    [null, ''],
    ['', ''],
    ['pas une date', ''],
    [new Date(now + 86_400_000).toISOString(), "à l'instant"],
    [ago(0.5), "à l'instant"],
    [ago(1), 'il y a 1 h'],
    [ago(23 + 59 / 60), 'il y a 23 h'],
    [ago(24), 'il y a 1 j'],
    [ago(48), 'il y a 2 j'],
  ])('created %s reads %j', (createdAt, age) => {
    expect(incidentAge(createdAt, now)).toBe(age);
  });

  it.each([
    ['Mme Dupont', ago(5), 'Mme Dupont · il y a 5 h'],
    [null, ago(5), 'il y a 5 h'],
    ['Mme Dupont', null, 'Mme Dupont'],
    [null, null, ''],
  ])('byline of %s, %s', (sender, createdAt, line) => {
    expect(incidentByline({ sender_name: sender, created_at: createdAt }, now)).toBe(line);
  });
});

describe('tomorrow at eight in Paris', () => {
  it.each([
    ['2025-03-03T23:30:00+01:00', '2025-03-04T07:00:00.000Z'],
    ['2025-03-04T00:30:00+01:00', '2025-03-05T07:00:00.000Z'],
    ['2025-03-30T00:30:00+01:00', '2025-03-31T06:00:00.000Z'],
    ['2025-10-25T23:30:00+02:00', '2025-10-26T07:00:00.000Z'],
  ])('pressed at %s', (pressedAt, until) => {
    expect(tomorrowAtEight(new Date(pressedAt))).toBe(until);
  });
});
