import type { StoredDocument } from './document';

/** States in which the service is still scanning a file; its row changes by itself later. */
const SCANNING = new Set(['PENDING', 'SCANNING']);

const STATUS_TEXTS: Record<string, string> = {
  PENDING: 'Analyse en cours…',
  SCANNING: 'Analyse en cours…',
  CLEAN: 'Sain',
  PROCESSED: 'Traité',
  INFECTED: 'Infecté',
  QUARANTINED: 'En quarantaine',
  REJECTED: 'Refusé',
  FAILED: 'Échec de l’analyse',
  ERROR: 'Échec de l’analyse',
};

/** Whether the file's scan has not ended yet. */
export const isScanning = (doc: StoredDocument): boolean => SCANNING.has(doc.status.toUpperCase());

/** The status as the user reads it: French for the known states, "Statut inconnu" for others, "—" for none. */
export function statusText(status: string): string {
  if (status === '') return '—';
  return STATUS_TEXTS[status.toUpperCase()] ?? 'Statut inconnu';
}

/** First wait before the listing is asked again while a file is scanned, in milliseconds. */
const FIRST_WAIT = 2_000;
/** The waits double up to this. */
const LONGEST_WAIT = 30_000;
/** After this many refreshes (about 4½ minutes) the listing stops asking by itself. */
export const MOST_REFRESHES = 12;

/**
 * How long to wait before the `done`-th automatic refresh (counted from 0) of a listing
 * that still holds a file being scanned: 2 s, then twice as long each time up to 30 s; null
 * once `MOST_REFRESHES` were made, so a scan that never ends does not keep the view asking.
 */
export function refreshDelay(done: number): number | null {
  if (done >= MOST_REFRESHES) return null;
  return Math.min(FIRST_WAIT * 2 ** done, LONGEST_WAIT);
}
