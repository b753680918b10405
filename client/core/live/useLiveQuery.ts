import { useEffect, useState } from 'react';
import { LOADING, watchQuery, type LiveQueryState, type Row } from './liveQuery';

/**
 * The live state of a statement for as long as the view is shown. Watching starts again
 * only when the SQL text or the JSON text of the parameters changes; until the new
 * statement's first result the previous rows (or error) stay.
 */
export function useLiveQuery<T = Row>(sql: string, parameters: readonly unknown[] = []): LiveQueryState<T> {
  const [state, setState] = useState<LiveQueryState<T>>(LOADING);
  const parametersText = JSON.stringify(parameters);
  useEffect(() => watchQuery<T>(sql, JSON.parse(parametersText) as unknown[], setState), [sql, parametersText]);
  return state;
}
