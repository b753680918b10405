import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { ApiError } from '../api';
import { AuthError } from '../session/AuthError';
import { failureText, GENERAL_FAILURE, readsEnglish, readsFrench, UNREACHABLE } from './failureText';

const LOCAL_DATA = 'Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous';

describe('the French text of a failure', () => {
  it.each<[string, unknown, string]>([
    // The engines' network failures (Chromium, WebKit, Firefox) and their other errors.
    ['Chromium offline', new TypeError('Failed to fetch'), UNREACHABLE],
    ['WebKit offline', new TypeError('Load failed'), UNREACHABLE],
    ['Firefox offline', new TypeError('NetworkError when attempting to fetch resource.'), UNREACHABLE],
    ['WebKit connection lost', new TypeError('The network connection was lost.'), UNREACHABLE],
    ['an abort', new DOMException('The operation was aborted.', 'AbortError'), 'Opération annulée'],
    ['a time-out', new DOMException('The operation timed out.', 'TimeoutError'), 'Le serveur n’a pas répondu à temps : réessayez'],
    ['storage full', new DOMException('The quota has been exceeded.', 'QuotaExceededError'), 'L’espace de stockage local de ce poste est plein'],
    ['SQLite on a full disk', new Error('disk I/O error'), 'Le stockage local de ce poste a refusé l’écriture (disque plein ou inaccessible) : libérez de la place, puis réessayez'],
    ['WebKit refusing the storage file', new Error('UnknownError: Unable to open database file on disk'), 'Le stockage local de ce poste a refusé l’écriture (disque plein ou inaccessible) : libérez de la place, puis réessayez'],
    ['clipboard refused', new DOMException('Write permission denied.', 'NotAllowedError'), 'Le système a refusé l’opération'],
    ['WebKit’s JSON failure', new SyntaxError('The string did not match the expected pattern.'), 'La réponse du serveur est illisible : réessayez'],
    ['Chromium’s JSON failure', new SyntaxError('Unexpected token < in JSON at position 0'), 'La réponse du serveur est illisible : réessayez'],
    // SQLite and the sync SDK.
    ['a replica of another key', new Error('file is not a database'), LOCAL_DATA],
    ['a missing table', new Error('no such table: leases'), LOCAL_DATA],
    ['no replica open', new Error('local database not opened — openDb must run before any read'), LOCAL_DATA],
    ['the SDK’s WebSocket', new Error('WebSocket connection to ws://127.0.0.1/sync/stream failed'), UNREACHABLE],
    ['the SDK’s stream', new Error('Remote peer closed with request in flight'), GENERAL_FAILURE],
    ['the host’s refused URL', 'url not allowed on the configured scope', 'Le système a refusé l’opération'],
    ['a bridge cancel', new Error('Request cancelled'), 'Opération annulée'],
    ['a developer’s error', new Error('intent "x" is already registered by another module'), GENERAL_FAILURE],
    ['the identity check', new Error('whoami: 502'), 'Le serveur d’identité n’a pas pu vérifier la session : réessayez'],
    ['a plain object', { code: 1 }, GENERAL_FAILURE],
    ['nothing at all', undefined, GENERAL_FAILURE],
    // French texts are shown as they are, cut when long, with no class name.
    ['the client’s own error', new Error('Requête annulée : la session a pris fin'), 'Requête annulée : la session a pris fin'],
    ['a refused login', new AuthError('Connexion refusée (400)'), 'Connexion refusée (400)'],
    ['a service refusal', new ApiError(403, 'Accès au coffre-fort refusé : votre rôle ne le permet pas'), 'Accès au coffre-fort refusé : votre rôle ne le permet pas'],
    ['a terse service refusal', new ApiError(503, 'Service indisponible'), 'Service indisponible'],
    ['a terse French error', new Error('assistant indisponible (503)'), 'assistant indisponible (503)'],
    ['a terse English one', 'socket refused', GENERAL_FAILURE],
    ['a refusal without a text', new ApiError(409, ''), 'Refusé par le service (statut 409)'],
    ['a proxy’s reason phrase', new ApiError(502, 'Bad Gateway'), 'Le service a rencontré une erreur (statut 502) : réessayez plus tard'],
    ['a long French text', new Error('é'.repeat(100_000)), `${'é'.repeat(300)}…`],
  ])('%s', (_, failure, text) => {
    expect(failureText(failure)).toBe(text);
  });

  it('takes the caller’s general text for what it cannot name', () => {
    expect(failureText(new Error('Remote peer closed with request in flight'), 'La synchronisation a échoué')).toBe('La synchronisation a échoué');
  });
});

// Every error the client throws with a literal text, as a user would read it if it reached a view.
function thrownTexts(folder: string): string[] {
  const texts: string[] = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) {
      if (name !== 'node_modules' && name !== 'testing') texts.push(...thrownTexts(path));
    } else if (/\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name)) {
      const source = readFileSync(path, 'utf8');
      for (const [, , text] of source.matchAll(/new (?:Type)?Error\((['`])((?:(?!\1).)+)\1/g)) texts.push(text!.replace(/\$\{[^}]*\}/g, '1'));
    }
  }
  return texts;
}

describe('every error the client throws', () => {
  const texts = thrownTexts(join(__dirname, '..', '..'));

  it('is found in the sources', () => {
    expect(texts).toContain('Request cancelled');
    expect(texts).toContain('Requête annulée');
  });

  it.each(texts)('never reads in English: %s', (text) => {
    const shown = failureText(new Error(text));
    expect(readsEnglish(shown), shown).toBe(false);
    // Shown as it is only when nothing in it is English.
    if (shown !== text) expect(readsFrench(shown), shown).toBe(true);
  });
});
