import { useLiveQuery } from '../live';

export const QUEUE_DEPTH_SQL = 'SELECT count(*) AS depth FROM offline_queue';

/** How many intents wait in the replica; 0 while the count is loading or failed. */
export function useQueueDepth(): number {
  const result = useLiveQuery<{ depth: number }>(QUEUE_DEPTH_SQL);
  return result.state === 'ready' ? Number(result.rows[0]?.depth ?? 0) : 0;
}
