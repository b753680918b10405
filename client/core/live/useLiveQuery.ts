import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { currentReplicaDatabase, reopenReplica, replicaFailureKind, subscribeReplicaDatabase } from '../replica';
import type { LiveQueryState, Row } from './liveQuery';
import { followQuery, keptState } from './sharedQuery';

/** A live query's state and the JSON text of the parameters it answered. */
export interface LiveAnswer<T> {
  state: LiveQueryState<T>;
  parametersText: string;
}

/**
 * `useLiveQuery`, telling which parameters the state answered: until the first result for
 * new parameters the state is still that of the previous ones. With `keep` false the
 * statement is not kept watched once the view leaves it. While `paused` the statement is
 * let go as when the view leaves, and the last state stays, to be followed again (from
 * the rows kept meanwhile, if any) once no longer paused.
 */
export function useLiveAnswer<T = Row>(sql: string, parameters: readonly unknown[] = [], attempt = 0, keep = true, paused = false): LiveAnswer<T> {
  const parametersText = JSON.stringify(parameters);
  const [answer, setAnswer] = useState<LiveAnswer<T>>(() => ({ state: keptState<T>(sql, parametersText), parametersText }));
  const replica = useSyncExternalStore(subscribeReplicaDatabase, currentReplicaDatabase);
  const failure = useRef<unknown>(null);
  useEffect(() => {
    failure.current = answer.state.state === 'error' ? answer.state.error : null;
  }, [answer]);
  useEffect(() => {
    if (attempt > 0 && failure.current !== null && replicaFailureKind(failure.current) !== null) reopenReplica();
  }, [attempt]);
  useEffect(
    () => (paused ? undefined : followQuery<T>(sql, parametersText, (state) => setAnswer({ state, parametersText }), keep)),
    [sql, parametersText, attempt, keep, replica, paused],
  );
  return answer;
}

/**
 * The live state of a statement for as long as the view is shown, starting from the rows
 * kept since an earlier view of it when there are some. Watching starts again only when
 * the SQL text or the JSON text of the parameters changes, or when the replica is opened
 * again; until the new statement's first result the previous rows (or error) stay. Rows
 * that did not change between two results stay the same objects. A new `attempt` (a
 * view's "Réessayer") watches the statement again; a watch that ended in an error is then
 * started afresh, and a failure of the replica itself (its module, its storage, its
 * opening given up) opens the replica again first. While `paused` (a view kept hidden) the
 * statement is let go and the last state stays.
 */
export function useLiveQuery<T = Row>(sql: string, parameters: readonly unknown[] = [], attempt = 0, paused = false): LiveQueryState<T> {
  return useLiveAnswer<T>(sql, parameters, attempt, true, paused).state;
}
