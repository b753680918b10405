import { counted, cutServiceText } from '../../core/text';
import type { FileReceipt, ImportReport, RowError } from './answers';

/** Rejected rows listed under a report; the rest are counted on one more line. */
export const LISTED_ERRORS = 10;

/** What follows the emphasised count of rows added: " ajoutés, 2 ignorés sur 12 lignes." */
export const summaryTail = (report: ImportReport): string =>
  ` ajoutés, ${report.skipped} ignorés sur ${report.total} lignes.`;

/** "Ligne 4 : Nom manquant" for the first rejected rows in the order given, then "… +N autres" when some are left. */
export function errorLines(errors: readonly RowError[]): string[] {
  const listed = errors.slice(0, LISTED_ERRORS).map((error) => `Ligne ${error.line} : ${cutServiceText(error.reason)}`);
  const rest = errors.length - listed.length;
  return rest > 0 ? [...listed, `… +${counted(rest, 'autre')}`] : listed;
}

/** "3 fichiers envoyés — analyse en cours." */
export const receiptLine = (receipt: FileReceipt): string =>
  `${counted(receipt.jobs, 'fichier envoyé', 'fichiers envoyés')} — ${cutServiceText(receipt.message)}.`;

