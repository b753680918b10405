import { describe, expect, it } from 'vitest';
import { noticeTracker } from './tracker';

const rows = (...ids: string[]) => ids.map((id) => ({ id }));

describe('notice tracker', () => {
  it('announces only rows that appear once the replica has synchronised', () => {
    const cases: { name: string; steps: [string[], boolean][]; fresh: string[][] }[] = [
      {
        name: 'the first sync streams rows in, then one arrives',
        steps: [[['a'], false], [['a', 'b'], false], [['a', 'b', 'c'], true], [['a', 'b', 'c', 'd'], true]],
        fresh: [[], [], [], ['d']],
      },
      {
        name: 'a replica synchronised before: its first result is what was there',
        steps: [[['a', 'b'], true], [['b', 'c'], true], [['c'], true], [['c', 'a'], true]],
        fresh: [[], ['c'], [], []],
      },
      {
        name: 'rows that left and came back are not new',
        steps: [[[], true], [['x'], true], [[], true], [['x'], true]],
        fresh: [[], ['x'], [], []],
      },
    ];
    for (const { name, steps, fresh } of cases) {
      const tracker = noticeTracker<{ id: string }>();
      expect(steps.map(([ids, synced]) => tracker.next(rows(...ids), synced).map((r) => r.id)), name).toEqual(fresh);
    }
  });
});
