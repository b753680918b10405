import { useEffect, useState } from 'react';
import { tenantName } from './tenant';

/** The organisation's name for a view: '' until it is known. */
export function useTenantName(): string {
  const [name, setName] = useState('');
  useEffect(() => {
    let shown = true;
    void tenantName().then((value) => {
      if (shown) setName(value);
    });
    return () => {
      shown = false;
    };
  }, []);
  return name;
}
