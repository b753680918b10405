import { afterEach, describe, expect, it } from 'vitest';
import { currentPath, subscribePath } from './location';

afterEach(() => window.history.replaceState(null, '', '#/'));

describe('location', () => {
  it('tells of a new path at popstate, which the web view fires within the navigation, and at hashchange', () => {
    const seen: string[] = [];
    const stop = subscribePath(() => seen.push(currentPath()));
    try {
      window.history.pushState(null, '', '#/rental/leases');
      window.dispatchEvent(new PopStateEvent('popstate'));
      expect(seen).toEqual(['/rental/leases']);
      window.history.pushState(null, '', '#/feed');
      window.dispatchEvent(new HashChangeEvent('hashchange'));
      expect(seen).toEqual(['/rental/leases', '/feed']);
    } finally {
      stop();
    }
    window.dispatchEvent(new PopStateEvent('popstate'));
    expect(seen).toHaveLength(2);
  });
});
