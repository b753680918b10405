export { LOADING, watchQuery, type LiveQueryState, type Row } from './liveQuery';
export { forgetLiveQueries } from './sharedQuery';
export { useLiveQuery } from './useLiveQuery';
export { valueStore, type ValueStore } from './valueStore';
