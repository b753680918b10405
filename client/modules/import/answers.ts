/** One rejected CSV row: its line in the file and why. */
export interface RowError {
  line: number;
  reason: string;
}

/** What the service answers for a CSV import. */
export interface ImportReport {
  inserted: number;
  skipped: number;
  total: number;
  errors: RowError[];
}

/** What the service answers for a batch of files. */
export interface FileReceipt {
  jobs: number;
  message: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isCount = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;

function unreadable(what: string): Error {
  return new Error(`Réponse du service illisible (${what})`);
}

/** The report in a CSV import answer. Throw when the answer is not one. */
export function readReport(answer: unknown): ImportReport {
  if (!isRecord(answer) || !isCount(answer.inserted) || !isCount(answer.skipped) || !isCount(answer.total)) {
    throw unreadable('rapport d’import');
  }
  const errors = answer.errors;
  if (!Array.isArray(errors)) throw unreadable('rapport d’import');
  const rows = errors.map((error: unknown) => {
    if (!isRecord(error) || !Number.isInteger(error.line) || typeof error.reason !== 'string') throw unreadable('ligne rejetée');
    return { line: error.line as number, reason: error.reason };
  });
  return { inserted: answer.inserted, skipped: answer.skipped, total: answer.total, errors: rows };
}

/** The count and message of a file batch answer. Throw when the answer is not one. */
export function readReceipt(answer: unknown): FileReceipt {
  if (!isRecord(answer) || !Array.isArray(answer.upload_jobs) || typeof answer.message !== 'string') {
    throw unreadable('envoi de fichiers');
  }
  return { jobs: answer.upload_jobs.length, message: answer.message };
}
