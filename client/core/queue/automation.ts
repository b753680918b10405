import { api } from '../api';
import { forgetLiveQueries, watchQuery } from '../live';
import { getDb, latestSdkDatabase } from '../replica';
import { enqueue } from './enqueue';
import { registerIntent } from './intents';

/** What end-to-end scenarios and benchmarks drive in the page, as a module would. */
export interface Automation {
  enqueue: typeof enqueue;
  registerIntent: typeof registerIntent;
  api: typeof api;
  watchQuery: typeof watchQuery;
  /** Drop the results views keep after they close, so the next view reads the replica afresh. */
  forgetLiveQueries: typeof forgetLiveQueries;
  /** Read the replica: the rows of one statement. */
  query: (sql: string, parameters?: unknown[]) => Promise<unknown[]>;
  /** The open replica itself, for benchmarks that time the stages of a change. */
  replica: typeof getDb;
  /** The sync client's own database behind that handle, once created (null before), for benchmarks that time its writes. */
  sdkDatabase: typeof latestSdkDatabase;
}

declare global {
  interface Window {
    __TAVRIN_AUTOMATION__?: Automation;
  }
}

/**
 * Offer the queue and the replica to a WebDriver session. Only a host built for
 * automation lets a driver control the view, and only then is `navigator.webdriver`
 * true; in the shipped program nothing is exposed.
 */
export function exposeQueueToAutomation(): void {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return;
  window.__TAVRIN_AUTOMATION__ = {
    enqueue,
    registerIntent,
    api,
    watchQuery,
    forgetLiveQueries,
    query: async (sql, parameters = []) => getDb().getAll(sql, parameters),
    replica: getDb,
    sdkDatabase: latestSdkDatabase,
  };
}
