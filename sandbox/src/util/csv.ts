/**
 * CSV as spreadsheets write it: fields separated by `;` or `,`, optionally quoted with
 * `"` (a doubled quote inside stands for one, and separators and line ends inside are
 * data), records ended by LF or CRLF. One pass over the text, no backtracking.
 */

export type Separator = ";" | ",";

export interface CsvRecord {
  /** The file's line number (from 1) where the record starts. */
  line: number;
  fields: string[];
  /** Set when the record could not be read as written; its fields are then unreliable. */
  error?: string;
}

/** Columns beyond this make the record unreadable rather than growing without end. */
export const maxColumns = 256;

const QUOTE = 0x22, LF = 0x0a, CR = 0x0d;

/** The separator of the header line: the one of `;` and `,` found more often outside quotes; `,` on a tie. */
export function detectSeparator(text: string): Separator {
  let semicolons = 0, commas = 0, quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') quoted = !quoted;
    else if (!quoted && c === "\n") break;
    else if (!quoted && c === ";") semicolons++;
    else if (!quoted && c === ",") commas++;
  }
  return semicolons > commas ? ";" : ",";
}

/** Whether the record is an empty line (one empty field). */
export const isBlank = (r: CsvRecord): boolean => r.fields.length === 1 && r.fields[0] === "" && !r.error;

function addField(record: CsvRecord, value: string): void {
  if (record.fields.length < maxColumns) record.fields.push(value);
  else record.error ??= `Plus de ${maxColumns} colonnes`;
}

/**
 * Splits `text` into records. A record whose quotes are misplaced or never closed, or
 * with too many columns, comes back with `error` set; reading goes on after it. An
 * empty line is a record of one empty field; a final line end adds no record.
 */
export function parseCsv(text: string, separator: Separator): CsvRecord[] {
  const sep = separator.charCodeAt(0);
  const n = text.length;
  const records: CsvRecord[] = [];
  let i = 0, line = 1;
  while (i < n) {
    const record: CsvRecord = { line, fields: [] };
    let ended = false;
    while (!ended) {
      let value: string;
      if (text.charCodeAt(i) === QUOTE) {
        // Quoted field: up to the quote not doubled, then the separator or the line end.
        const open = ++i;
        let close = -1;
        while (i < n) {
          const c = text.charCodeAt(i);
          if (c === QUOTE) {
            if (text.charCodeAt(i + 1) !== QUOTE) {
              close = i++;
              break;
            }
            i += 2;
            continue;
          }
          if (c === LF) line++;
          i++;
        }
        if (close < 0) record.error ??= "Guillemet non fermé";
        value = text.slice(open, close < 0 ? n : close).replace(/""/g, '"');
        // Text between the closing quote and the next separator cannot be placed: the record is refused.
        const rest = i;
        while (i < n && text.charCodeAt(i) !== sep && text.charCodeAt(i) !== LF && !(text.charCodeAt(i) === CR && text.charCodeAt(i + 1) === LF)) i++;
        if (i > rest) {
          value += text.slice(rest, i);
          record.error ??= "Guillemets mal placés";
        }
      } else {
        const start = i;
        while (i < n && text.charCodeAt(i) !== sep && text.charCodeAt(i) !== LF && !(text.charCodeAt(i) === CR && text.charCodeAt(i + 1) === LF)) i++;
        value = text.slice(start, i);
      }
      addField(record, value);
      const c = text.charCodeAt(i);
      if (c === sep) {
        i++;
        // A separator at the very end of the text still closes an empty last field.
        if (i === n) addField(record, "");
        ended = i === n;
      } else {
        if (c === CR) i++;
        if (text.charCodeAt(i) === LF) {
          i++;
          line++;
        }
        ended = true;
      }
    }
    records.push(record);
  }
  return records;
}
