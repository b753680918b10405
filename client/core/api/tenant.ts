import { cutServiceText } from '../text';
import { api } from './facade';

let pending: Promise<string> | undefined;

/**
 * The organisation's name, asked of the API once per signed-in period. Resolve with ''
 * when it is unknown or the request failed; never reject.
 */
export function tenantName(): Promise<string> {
  pending ??= api.get<{ name?: unknown }>('/api/v1/tenant/config').then(
    (config) => (config?.name == null ? '' : cutServiceText(String(config.name))),
    () => '',
  );
  return pending;
}

/** Forget the name; sign-out calls this so the next user asks again. */
export function resetTenantName(): void {
  pending = undefined;
}
