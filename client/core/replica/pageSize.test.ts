import { describe, expect, it } from 'vitest';
import { REPLICA_PAGE_SIZE, sizePagesOfNewFile } from './powersync';

describe('page size of a replica file', () => {
  it.each([
    { pages: 0, expected: [`PRAGMA page_size = ${REPLICA_PAGE_SIZE}`] },
    // A file with pages keeps its size: the storage would refuse the change.
    { pages: 12, expected: [] },
  ])('a file of $pages pages gets $expected', async ({ pages, expected }) => {
    const executed: string[] = [];
    await sizePagesOfNewFile({
      get: async <T,>() => ({ page_count: pages }) as T,
      execute: async (sql: string) => void executed.push(sql),
    });
    expect(executed).toEqual(expected);
  });
});
