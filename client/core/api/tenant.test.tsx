import { render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBridge, installFakeHttp, removeFakeBridge, type FakeAnswer } from '../../testing/fakeBridge';
import { resetTenantName, tenantName } from './tenant';
import { useTenantName } from './useTenantName';

beforeEach(resetTenantName);
afterEach(removeFakeBridge);

function tenantAnswer(answer: FakeAnswer) {
  const { requests } = installFakeHttp(() => answer);
  return () => requests.filter((r) => r.url.endsWith('/api/v1/tenant/config')).length;
}

describe('tenant name', () => {
  it.each([
    ['the name', { body: ['{"name":"Agence Durand"}'] }, 'Agence Durand'],
    ['no name member', { body: ['{}'] }, ''],
    ['a null name', { body: ['{"name":null}'] }, ''],
    ['a refusal', { status: 500, body: ['boom'] }, ''],
    ['a name of megabytes, cut', { body: [`{"name":"${'N'.repeat(2_000_000)}"}`] }, `${'N'.repeat(300)}…`],
  ])('is requested once and kept, with %s', async (_, answer, name) => {
    const requestCount = tenantAnswer(answer);
    expect(await Promise.all([tenantName(), tenantName()])).toEqual([name, name]);
    expect(await tenantName()).toBe(name);
    expect(requestCount()).toBe(1);
  });

  it('is empty after a transport failure and asked again only after a reset', async () => {
    const { calls } = installFakeBridge({
      'plugin:http|fetch': () => {
        throw 'error sending request';
      },
    });
    expect(await tenantName()).toBe('');
    expect(await tenantName()).toBe('');
    resetTenantName();
    await tenantName();
    expect(calls.length).toBe(2);
  });

  it('shows in a view once known', async () => {
    tenantAnswer({ body: ['{"name":"Syndic Lemaire"}'] });
    function Status() {
      return <p>[{useTenantName()}]</p>;
    }
    render(<Status />);
    expect(screen.getByText('[]')).toBeTruthy();
    expect(await screen.findByText('[Syndic Lemaire]')).toBeTruthy();
  });
});
