import { beforeEach, describe, expect, it, vi } from 'vitest';
import { liveBearer } from '../../testing/bearer';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, patch: vi.fn(), post: vi.fn() } };
});

const { api } = await import('../../core/api');
const { dispatchIntent, registerIntent } = await import('../../core/queue');
// Registering the record is what registers its intents.
const { createCatalog } = await import('../../core/catalog');
createCatalog().register((await import('./index')).feedModule);

describe('feed intents', () => {
  beforeEach(() => {
    vi.clearAllMocks();
    vi.mocked(api.patch).mockResolvedValue({});
    vi.mocked(api.post).mockResolvedValue({});
  });

  it.each([
    ['item.status', { id: 'a/b?c', status: 'DONE' }, 'patch', '/api/v1/items/a%2Fb%3Fc/status', { status: 'DONE' }],
    ['item.snooze', { id: '../x', until: '2025-03-04T07:00:00.000Z' }, 'post', '/api/v1/items/..%2Fx/snooze', { until: '2025-03-04T07:00:00.000Z' }],
    ['item.reply', { id: 'i 1', reply_body: ' Bonjour ' }, 'post', '/api/v1/items/i%201/send-reply', { reply_body: ' Bonjour ' }],
  ] as const)('%s makes one call with the id as one path segment, the intent’s key and its session', async (name, payload, method, path, body) => {
    const delivery = { idempotencyKey: 'row-1', bearer: liveBearer() };
    await dispatchIntent(name, payload, delivery);
    expect(vi.mocked(api[method]).mock.calls).toEqual([[path, body, delivery]]);
  });

  it('holds its names against another module', () => {
    expect(() => registerIntent('item.status', async () => undefined)).toThrow('intent "item.status" is already registered by another module');
  });
});
