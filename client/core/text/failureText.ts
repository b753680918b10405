import { cutServiceText } from './serviceText';

/** What a user reads for a failure that says nothing they could act on. */
export const GENERAL_FAILURE = 'Une erreur inattendue est survenue : réessayez, puis redémarrez TAVRIN si elle revient';

/** What a user reads when a call could not reach its service. */
export const UNREACHABLE = 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez';

// Accented letters, typographic marks and the small words every French sentence of this
// client holds; English texts of engines, libraries and developers carry none of them.
const FRENCH_MARK = /[àâçéèêëîïôöûùüÿœæ’«»]|\b(le|la|les|des|du|une|est|pas|aucun|aucune|sur|dans|votre|vos)\b/i;

// Words of English sentences, which no French text of this client holds.
const ENGLISH_MARK =
  /\b(the|is|not|no|must|from|to|of|and|with|was|be|been|has|have|an|at|on|for|by|while|already|cannot|could|failed|unknown|invalid|missing|error|request|unable|refused|closed|denied|found)\b/i;

/** Whether `text` is one of the French texts the client or the service writes for users. */
export function readsFrench(text: string): boolean {
  return FRENCH_MARK.test(text);
}

/** Whether `text` holds words of an English sentence. */
export function readsEnglish(text: string): boolean {
  return ENGLISH_MARK.test(text);
}

// A text shown as it is: French, or at least nothing English in it (a terse "Service
// indisponible" has neither accents nor small words).
const showable = (text: string) => readsFrench(text) || (!readsEnglish(text) && englishToFrench(text) === null);

// English texts that reach the client from the engine, the sync SDK, SQLite, the host and
// the client's own developer errors, each with what the user reads instead. First match wins.
const KNOWN_ENGLISH: readonly (readonly [RegExp, string])[] = [
  // The engines' network failures: Chromium, WebKit, Firefox.
  [/failed to fetch|load failed|networkerror|network error|network connection was lost|internet connection appears to be offline/i, UNREACHABLE],
  [/websocket|socket (is )?closed|connection (was )?closed|could not connect|econnrefused|connection refused|could not resolve/i, UNREACHABLE],
  [/timed? ?out|timeout/i, 'Le serveur n’a pas répondu à temps : réessayez'],
  [/abort|cancel/i, 'Opération annulée'],
  [/quota/i, 'L’espace de stockage local de ce poste est plein'],
  [/disk i\/o error|database or disk is full|sqlite_(full|ioerr)|unable to open database file/i, 'Le stockage local de ce poste a refusé l’écriture (disque plein ou inaccessible) : libérez de la place, puis réessayez'],
  [/local database not opened|database (is )?(closed|locked)|not a database|malformed|sqlite|no such (table|column)/i, 'Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous'],
  [/sync token|powersync|checkpoint|bucket/i, 'La synchronisation a échoué : elle reprendra d’elle-même'],
  [/host bridge|not allowed|permission|denied|notallowederror|securityerror/i, 'Le système a refusé l’opération'],
  [/file changed while it was read|notreadableerror/i, 'Le fichier n’a pas pu être lu : il a peut-être changé, réessayez'],
  [/unexpected (token|end)|json|body chunk|syntaxerror/i, 'La réponse du serveur est illisible : réessayez'],
  [/\b(whoami|logout): \d/, 'Le serveur d’identité n’a pas pu vérifier la session : réessayez'],
];

function englishToFrench(text: string): string | null {
  for (const [pattern, french] of KNOWN_ENGLISH) if (pattern.test(text)) return french;
  return null;
}

// The reason phrases a proxy or a server framework answers with in place of the service's text.
const HTTP_REASON =
  /^(bad request|unauthorized|forbidden|not found|method not allowed|conflict|gone|payload too large|request entity too large|too many requests|internal server error|bad gateway|service unavailable|gateway time-?out)\.?$/i;

// A business-API refusal carries the service's French message; an empty one, a bare reason
// phrase or an engine's text says only its status.
function refusalByStatus(message: string, status: number): string {
  if (message !== '' && !HTTP_REASON.test(message) && showable(message)) return message;
  return status >= 500 ? `Le service a rencontré une erreur (statut ${status}) : réessayez plus tard` : `Refusé par le service (statut ${status})`;
}

/**
 * The French text a user reads for `failure`, whatever was thrown: the message of an error
 * written in French (the service's, the client's own), a French text for the English ones
 * of the engine, the sync SDK, SQLite, the host or a developer, and `fallback` for anything
 * else. Never the error's class name. The original stays on the error, for the console.
 */
export function failureText(failure: unknown, fallback: string = GENERAL_FAILURE): string {
  // Cut first: the tests below then cost as much as the limit, whatever the length.
  const message = cutServiceText((failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '').trim());
  const status = (failure as { status?: unknown } | null)?.status;
  if (failure instanceof Error && failure.name === 'ApiError' && typeof status === 'number') return refusalByStatus(message, status);
  if (message !== '' && showable(message)) return message;
  const name = failure instanceof Error || failure instanceof DOMException ? failure.name : '';
  return englishToFrench(`${name} ${message}`) ?? fallback;
}
