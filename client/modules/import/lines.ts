import { counted, cutServiceText } from '../../core/text';
import type { FileReceipt, ImportReport, RowError } from './answers';

/** Rejected rows listed under a report; the rest are counted on one more line. */
export const LISTED_ERRORS = 10;

/** "ajouté" or "ajoutés" after `n`: French counts 0 and 1 in the singular. */
const agreed = (n: number, word: string): string => (n >= 2 ? `${word}s` : word);

/**
 * What follows the emphasised count of rows added, each row of the file counted once as
 * added, ignored or rejected: " ajoutés, 2 ignorés, 1 rejeté sur 12 lignes."
 */
export function summaryTail(report: ImportReport): string {
  const rejected = report.errors.length;
  return (
    ` ${agreed(report.inserted, 'ajouté')}, ${report.skipped} ${agreed(report.skipped, 'ignoré')}, ` +
    `${rejected} ${agreed(rejected, 'rejeté')} sur ${report.total} ${agreed(report.total, 'ligne')}.`
  );
}

/** Said beside the report when the file was converted before it was sent. */
export const CONVERTED_NOTE = 'Fichier converti de Windows-1252 en UTF-8 avant l’envoi.';

/** "Ligne 4 : Nom manquant" for the first rejected rows in the order given, then "… +N autres" when some are left. */
export function errorLines(errors: readonly RowError[]): string[] {
  const listed = errors.slice(0, LISTED_ERRORS).map((error) => `Ligne ${error.line} : ${cutServiceText(error.reason)}`);
  const rest = errors.length - listed.length;
  return rest > 0 ? [...listed, `… +${counted(rest, 'autre')}`] : listed;
}

/** "3 fichiers envoyés — analyse en cours." */
export const receiptLine = (receipt: FileReceipt): string =>
  `${counted(receipt.jobs, 'fichier envoyé', 'fichiers envoyés')} — ${cutServiceText(receipt.message)}.`;

