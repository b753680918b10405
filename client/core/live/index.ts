export { LOADING, watchQuery, type LiveQueryState, type Row } from './liveQuery';
export { useLiveQuery } from './useLiveQuery';
export { valueStore, type ValueStore } from './valueStore';
