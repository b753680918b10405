export { LOADING, watchQuery, type LiveQueryState, type Row } from './liveQuery';
export { forgetLiveQueries } from './sharedQuery';
export { useLiveAnswer, useLiveQuery, type LiveAnswer } from './useLiveQuery';
