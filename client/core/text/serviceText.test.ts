// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { cutServiceText, SERVICE_TEXT_LIMIT } from './serviceText';

const limit = SERVICE_TEXT_LIMIT;

describe('cutServiceText', () => {
  it.each([
    ['empty', '', ''],
    ['short', 'Bail introuvable', 'Bail introuvable'],
    ['exactly the limit', 'a'.repeat(limit), 'a'.repeat(limit)],
    ['one past the limit', 'a'.repeat(limit + 1), `${'a'.repeat(limit)}…`],
    ['megabytes', 'b'.repeat(32 * 1024 * 1024), `${'b'.repeat(limit)}…`],
    // An emoji is two units: the cut falls between them and drops the orphan half.
    ['a pair split by the limit', `${'a'.repeat(limit - 1)}😀😀`, `${'a'.repeat(limit - 1)}…`],
    ['a pair ending at the limit', `${'a'.repeat(limit - 2)}😀x`, `${'a'.repeat(limit - 2)}😀…`],
  ])('%s', (_, text, shown) => {
    expect(cutServiceText(text)).toBe(shown);
  });
});
