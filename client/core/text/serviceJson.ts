/** The deepest nesting of arrays and objects read in a service's JSON. */
export const MAX_JSON_DEPTH = 64;

export const UNREADABLE_ANSWER = 'Réponse du service illisible';

/**
 * Whether `text` nests arrays and objects deeper than `MAX_JSON_DEPTH`, counting brackets
 * outside strings in one pass without recursion. Answers of the services nest a few
 * levels; a deeper one would break whatever walks it later (text conversion, comparison,
 * drawing) with a stack overflow.
 */
export function nestedTooDeep(text: string): boolean {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i++; // a backslash: the next unit is escaped
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x5b || c === 0x7b) {
      if (++depth > MAX_JSON_DEPTH) return true;
    } else if (c === 0x5d || c === 0x7d) {
      depth--;
    }
  }
  return false;
}

/**
 * The value of a service's JSON text. Throw "Réponse du service illisible" when it is not
 * JSON or nests too deep: the engine's own parse errors are English and technical.
 */
export function parseServiceJson(text: string): unknown {
  if (nestedTooDeep(text)) throw new Error(UNREADABLE_ANSWER);
  try {
    return JSON.parse(text) as unknown;
  } catch (failure) {
    throw new Error(UNREADABLE_ANSWER, { cause: failure });
  }
}
