import { beforeEach, describe, expect, it } from 'vitest';
import { SESSION_KEY, storedSessionOwner } from './stored';

beforeEach(() => localStorage.clear());

describe('owner of the stored session record', () => {
  it.each([
    ['none stored', null, null],
    ['not JSON', '{oops', null],
    ['no user id', JSON.stringify({ tenantId: 't' }), null],
    ['an empty user id', JSON.stringify({ userId: '', tenantId: 't' }), null],
    ['a user without organisation', JSON.stringify({ userId: 'u' }), { userId: 'u', tenantId: '' }],
    ['a full record', JSON.stringify({ userId: 'u', tenantId: 't', email: 'e' }), { userId: 'u', tenantId: 't' }],
  ])('%s', (_, text, owner) => {
    if (text !== null) localStorage.setItem(SESSION_KEY, text);
    expect(storedSessionOwner()).toEqual(owner);
    // Only read: the restore still finds what was there.
    expect(localStorage.getItem(SESSION_KEY)).toBe(text);
  });
});
