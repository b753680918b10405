import { useCallback, useEffect, useState } from 'react';
import { api } from '../../core/api';
import { CONFIG_PATH, readConfig, readUsage, USAGE_PATH, type TenantConfig, type TenantUsage } from './tenant';

export type TenantSettings =
  | { state: 'loading' }
  | { state: 'ready'; config: TenantConfig; usage: TenantUsage }
  | { state: 'error'; error: unknown };

/**
 * The tenant's configuration and usage, both asked at once when the view opens and again
 * on `retry`: ready when both came, else the first failure. Answers after the view closed,
 * or overtaken by a retry, are dropped.
 */
export function useTenantSettings(): TenantSettings & { retry: () => void } {
  const [settings, setSettings] = useState<TenantSettings>({ state: 'loading' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let shown = true;
    Promise.all([api.get(CONFIG_PATH).then(readConfig), api.get(USAGE_PATH).then(readUsage)]).then(
      ([config, usage]) => shown && setSettings({ state: 'ready', config, usage }),
      (error: unknown) => shown && setSettings({ state: 'error', error }),
    );
    return () => {
      shown = false;
    };
  }, [attempt]);
  const retry = useCallback(() => {
    setSettings({ state: 'loading' });
    setAttempt((n) => n + 1);
  }, []);
  return { ...settings, retry };
}
