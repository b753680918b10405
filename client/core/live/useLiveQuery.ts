import { useEffect, useState } from 'react';
import type { LiveQueryState, Row } from './liveQuery';
import { followQuery, keptState } from './sharedQuery';

/**
 * The live state of a statement for as long as the view is shown, starting from the rows
 * kept since an earlier view of it when there are some. Watching starts again only when
 * the SQL text or the JSON text of the parameters changes; until the new statement's first
 * result the previous rows (or error) stay. Rows that did not change between two results
 * stay the same objects. A new `attempt` (a view's "Réessayer") watches the statement
 * again; a watch that ended in an error is then started afresh.
 */
export function useLiveQuery<T = Row>(sql: string, parameters: readonly unknown[] = [], attempt = 0): LiveQueryState<T> {
  const parametersText = JSON.stringify(parameters);
  const [state, setState] = useState<LiveQueryState<T>>(() => keptState<T>(sql, parametersText));
  useEffect(() => followQuery<T>(sql, parametersText, setState), [sql, parametersText, attempt]);
  return state;
}
