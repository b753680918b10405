// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MAX_JSON_DEPTH, nestedTooDeep, parseServiceJson } from './serviceJson';

const nest = (depth: number) => `${'['.repeat(depth)}${']'.repeat(depth)}`;

describe('nesting of a service’s JSON', () => {
  it.each([
    ['flat', '{"a":1,"b":"x"}', false],
    ['at the bound', nest(MAX_JSON_DEPTH), false],
    ['one past the bound', nest(MAX_JSON_DEPTH + 1), true],
    ['objects past the bound', `${'{"a":'.repeat(MAX_JSON_DEPTH + 1)}1${'}'.repeat(MAX_JSON_DEPTH + 1)}`, true],
    ['brackets inside a string', `["${'['.repeat(1000)}"]`, false],
    ['an escaped quote does not end the string', `["\\"${'['.repeat(1000)}"]`, false],
    ['an escaped backslash ends before the quote', `["\\\\", ${nest(MAX_JSON_DEPTH)}]`, true],
    ['siblings do not add up', `[${Array.from({ length: 1000 }, () => nest(10)).join(',')}]`, false],
  ])('%s', (_, text, deep) => {
    expect(nestedTooDeep(text)).toBe(deep);
  });
});

describe('parsing a service’s JSON', () => {
  it('gives the value of a readable text', () => {
    expect(parseServiceJson('{"items":[1,{"a":null}]}')).toEqual({ items: [1, { a: null }] });
  });

  it.each([
    ['empty', ''],
    ['cut short', '{"a":'],
    ['HTML', '<html></html>'],
    ['nested 500 000 deep', nest(500_000)],
  ])('refuses %s in French', (_, text) => {
    expect(() => parseServiceJson(text)).toThrow(new Error('Réponse du service illisible'));
  });
});
