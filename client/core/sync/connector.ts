import type { PowerSyncBackendConnector, PowerSyncCredentials } from '@powersync/web';
import { api } from '../api';
import { powersyncUrl } from '../config';
import { uploadData } from '../queue/upload';

/**
 * The sync client's link to the business API: credentials come from the API with the
 * current bearer token (errors reach the sync client, which retries), and local writes
 * go to the intent handlers.
 */
export function createConnector(endpoint: string = powersyncUrl): PowerSyncBackendConnector {
  return {
    async fetchCredentials(): Promise<PowerSyncCredentials> {
      const token = (await api.get<{ token?: unknown }>('/api/v1/sync/token'))?.token;
      if (typeof token !== 'string' || token === '') throw new Error('the sync token answer carries no token');
      return { endpoint, token };
    },
    // Each pass goes under the session signed in when it starts.
    uploadData: (database) => uploadData(database),
  };
}
