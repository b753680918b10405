import { getDb } from '../replica';
import { matchingRowIds, type SearchIndexName } from '../replica/searchIndex';

/**
 * The rows of the replica found by `index` for the folded words, read by `select` (a fixed
 * "SELECT … FROM {view}" of the indexed table), at most `limit`, in no set order.
 */
export function searchReplica<T>(index: SearchIndexName, select: string, words: readonly string[], limit: number): Promise<T[]> {
  const { sql, parameters } = matchingRowIds(index, words, limit);
  return getDb().getAll<T>(`${select} WHERE id IN (${sql})`, parameters);
}
