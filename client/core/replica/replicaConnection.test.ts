import { describe, expect, it } from 'vitest';
import { prepareReplicaConnection, REPLICA_PAGE_SIZE } from './sdkDatabase';

describe('the replica connection set up before the first write', () => {
  const kept = ['PRAGMA locking_mode = EXCLUSIVE', 'PRAGMA journal_mode = MEMORY'];
  it.each([
    { pages: 0, expected: [`PRAGMA page_size = ${REPLICA_PAGE_SIZE}`, ...kept] },
    // A file with pages keeps its size: the storage would refuse the change.
    { pages: 12, expected: kept },
  ])('a file of $pages pages', async ({ pages, expected }) => {
    const executed: string[] = [];
    await prepareReplicaConnection({
      get: async <T,>() => ({ page_count: pages }) as T,
      execute: async (sql: string) => void executed.push(sql),
    });
    expect(executed).toEqual(expected);
  });
});
