import { badRequest } from "../api/context.js";
import { detectSeparator, isBlank, parseCsv } from "../util/csv.js";
import { fold } from "../util/fold.js";

/** One expected column: its key and the header names that mean it, written as `headerKey` folds them. */
export interface Column<K extends string> { key: K; names: readonly string[]; required: boolean }

export interface RowError { line: number; reason: string }

export interface Table<K extends string> {
  rows: { line: number; values: Record<K, string> }[];
  /** Records that could not be read as rows of the table. */
  errors: RowError[];
  /** Data records read (blank lines aside). */
  total: number;
}

/** What a CSV import answers. */
export interface ImportReport { inserted: number; skipped: number; total: number; errors: RowError[] }

/** A value quoted in a reason, cut short so that a huge field is not sent back whole. */
export const quoted = (value: string): string => (value.length > 60 ? `${value.slice(0, 60)}…` : value);

/** A header name as compared: folded, without blanks, dashes, underscores, dots or apostrophes. */
export const headerKey = (name: string): string => fold(name).replace(/[\s\-_.'’]/g, "");

/**
 * The file's text: UTF-8 with or without its byte-order mark. A file that is empty, not
 * UTF-8, or holds control characters other than tabs and line ends is refused.
 */
export function decodeText(data: Buffer): string {
  let text: string;
  try {
    text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: false }).decode(data);
  } catch {
    throw badRequest("Le fichier n’est pas un texte UTF-8 : enregistrez-le en CSV UTF-8");
  }
  // eslint-disable-next-line no-control-regex -- control characters are what is refused
  if (/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/.test(text)) throw badRequest("Le fichier n’est pas un fichier texte CSV");
  if (text.trim() === "") throw badRequest("Le fichier est vide");
  return text;
}

/**
 * The records of a CSV text as rows keyed by column, values trimmed. The header line
 * names the columns in any order and case, accents or not; unknown columns are ignored.
 * A header lacking a required column, or naming one twice, refuses the whole file.
 */
export function readTable<K extends string>(text: string, columns: readonly Column<K>[]): Table<K> {
  const records = parseCsv(text, detectSeparator(text));
  const headerAt = records.findIndex((r) => !isBlank(r));
  const header = records[headerAt];
  if (!header) throw badRequest("Le fichier est vide");
  if (header.error) throw badRequest(`En-tête illisible (ligne ${header.line}) : ${header.error}`);
  const positions = new Map<K, number>();
  header.fields.forEach((name, index) => {
    const column = columns.find((c) => c.names.includes(headerKey(name)));
    if (!column) return;
    if (positions.has(column.key)) throw badRequest(`Colonne en double : ${quoted(name.trim())}`);
    positions.set(column.key, index);
  });
  const missing = columns.find((c) => c.required && !positions.has(c.key));
  if (missing) throw badRequest(`Colonne manquante : ${missing.names[0]} (colonnes reconnues : ${columns.map((c) => c.names[0]).join(", ")})`);

  const table: Table<K> = { rows: [], errors: [], total: 0 };
  for (const record of records.slice(headerAt + 1)) {
    if (isBlank(record)) continue;
    table.total++;
    if (record.error) table.errors.push({ line: record.line, reason: record.error });
    else if (record.fields.length !== header.fields.length) {
      table.errors.push({ line: record.line, reason: `Nombre de colonnes incorrect : ${record.fields.length} au lieu de ${header.fields.length}` });
    } else {
      const values = {} as Record<K, string>;
      for (const c of columns) {
        const at = positions.get(c.key);
        values[c.key] = at === undefined ? "" : record.fields[at].trim();
      }
      table.rows.push({ line: record.line, values });
    }
  }
  if (table.total === 0) throw badRequest("Le fichier ne contient aucune ligne après l’en-tête");
  return table;
}
