/** One rent payment collected in the month. Amounts are euros; missing ones stay missing. */
export interface JournalEntry {
  id: string;
  label: string;
  reference: string;
  paidAt: string;
  /** '' when the service gives none. */
  method: string;
  amount: number | undefined;
}

export interface Journal {
  total: number | undefined;
  entries: JournalEntry[];
}

/** One month of the balance, in euros. */
export interface BalanceRow {
  month: string;
  expected: number | undefined;
  collected: number | undefined;
  outstanding: number | undefined;
}

export const UNREADABLE = 'Réponse du service illisible';

type Fields = Record<string, unknown>;

function unreadable(): Error {
  return new Error(UNREADABLE);
}

function fields(value: unknown): Fields {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw unreadable();
  return value as Fields;
}

function list(value: unknown): unknown[] {
  if (!Array.isArray(value)) throw unreadable();
  return value;
}

function text(record: Fields, name: string): string {
  const value = record[name];
  if (typeof value !== 'string') throw unreadable();
  return value;
}

function euros(record: Fields, name: string): number | undefined {
  const value = record[name];
  if (value === undefined || value === null) return undefined;
  // JSON.parse reads 1e400 as Infinity: not an amount either.
  if (typeof value !== 'number' || !Number.isFinite(value)) throw unreadable();
  return value;
}

function journalEntry(value: unknown): JournalEntry {
  const record = fields(value);
  const method = record.method ?? '';
  if (typeof method !== 'string') throw unreadable();
  return {
    id: text(record, 'id'),
    label: text(record, 'label'),
    reference: text(record, 'reference'),
    paidAt: text(record, 'paid_at'),
    method,
    amount: euros(record, 'amount'),
  };
}

function balanceRow(value: unknown): BalanceRow {
  const record = fields(value);
  return {
    month: text(record, 'month'),
    expected: euros(record, 'expected'),
    collected: euros(record, 'collected'),
    outstanding: euros(record, 'outstanding'),
  };
}

/** The journal endpoint's answer. Throw an error saying the answer is unreadable when it is not one. */
export function readJournal(answer: unknown): Journal {
  const record = fields(answer);
  return { total: euros(record, 'total'), entries: list(record.entries).map(journalEntry) };
}

/** The balance endpoint's months. Throw an error saying the answer is unreadable when it is not one. */
export function readBalance(answer: unknown): BalanceRow[] {
  return list(fields(answer).months).map(balanceRow);
}
