// @vitest-environment node
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { deploymentFile, readEndpoints } from './deployment.ts';

function settingsFile(settings: unknown): string {
  const file = join(mkdtempSync(join(tmpdir(), 'tavrin-deploy-')), 'deploy.json');
  writeFileSync(file, JSON.stringify(settings));
  return file;
}

const valid = { apiUrl: 'https://api.example.fr/', kratosUrl: 'https://id.example.fr', powersyncUrl: 'http://127.0.0.1:8472//' };

describe('deployment endpoints', () => {
  it('drops trailing slashes', () => {
    expect(readEndpoints(settingsFile(valid))).toEqual({
      apiUrl: 'https://api.example.fr',
      kratosUrl: 'https://id.example.fr',
      powersyncUrl: 'http://127.0.0.1:8472',
    });
  });

  it.each([
    ['a missing URL', { ...valid, kratosUrl: undefined }, /kratosUrl must be an absolute http\(s\) URL/],
    ['a relative URL', { ...valid, apiUrl: '/api' }, /apiUrl must be/],
    ['another scheme', { ...valid, powersyncUrl: 'ftp://h' }, /powersyncUrl must be/],
    ['not an object', [valid], /must be/],
  ])('refuses %s', (_, settings, message) => {
    expect(() => readEndpoints(settingsFile(settings))).toThrow(message);
  });

  it('reads TAVRIN_DEPLOYMENT, else the sandbox deployment beside the client', () => {
    expect(deploymentFile('/r/client', {})).toBe('/r/deploy/sandbox.json');
    expect(deploymentFile('/r/client', { TAVRIN_DEPLOYMENT: '/etc/prod.json' })).toBe('/etc/prod.json');
  });
});
