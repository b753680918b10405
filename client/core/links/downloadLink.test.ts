// @vitest-environment node
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { apiUrl } from '../config';
import { DOWNLOAD_ORIGINS, LINK_REFUSED, openableLink, openDownloadLink } from './downloadLink';

afterEach(removeFakeBridge);

const api = new URL(apiUrl);
const otherPort = `${api.protocol}//${api.hostname}:${Number(api.port || 80) + 1}`;

describe('download links the client opens', () => {
  it.each([
    ['a file on the API', `${apiUrl}/files/d1?expires=1&signature=ab`, true],
    ['the API origin in capitals', `${api.protocol}//${api.host.toUpperCase()}/files/d1`, true],
    ['another site', 'https://example.com/files/d1', false],
    ['another port of the same machine', `${otherPort}/files/d1`, false],
    ['the API origin as a user name', `${api.protocol}//${api.host}@example.com/files/d1`, false],
    ['a user name on the API', `${api.protocol}//someone@${api.host}/files/d1`, false],
    ['the other scheme', `${api.protocol === 'http:' ? 'https:' : 'http:'}//${api.host}/files/d1`, false],
    ['mail', 'mailto:someone@example.com', false],
    ['a local file', 'file:///etc/passwd', false],
    ['a script', 'javascript:alert(1)', false],
    ['a relative path', '/files/d1', false],
    ['not a URL', 'n’importe quoi', false],
    ['empty', '', false],
  ])('%s: %s', (_, link, openable) => {
    expect(openableLink(link)).toBe(openable);
  });

  it('opens a storage origin given beside the API', () => {
    const storage = 'https://stockage.example.com';
    expect(openableLink(`${storage}/b/d1`, [...DOWNLOAD_ORIGINS, storage])).toBe(true);
  });

  it('hands an openable link to the host and refuses any other without asking it', async () => {
    const { calls } = installFakeBridge({ 'plugin:shell|open': () => null });
    await openDownloadLink(`${apiUrl}/files/d1`);
    await expect(openDownloadLink('mailto:someone@example.com')).rejects.toThrow(LINK_REFUSED);
    expect(calls).toEqual([{ cmd: 'plugin:shell|open', args: { path: `${apiUrl}/files/d1` } }]);
  });
});
