/** Lucide icon of a document, chosen from its media type. */
export function iconFor(contentType: string | null | undefined): string {
  const type = contentType ?? '';
  if (type.startsWith('image/')) return 'image';
  if (type === 'application/pdf') return 'file-text';
  if (type.startsWith('video/')) return 'file-video';
  if (type.startsWith('audio/')) return 'file-audio';
  return 'file';
}

const KIB = 1024;
const MIB = 1024 * 1024;

/**
 * "512 o", "2 Ko", "1.5 Mo": bytes below 1024, whole Ko below 1 Mio, else Mo with one
 * decimal; halves round upward. Dividing by a power of two is exact, so the rounding works
 * on the true quotient.
 */
export function sizeText(bytes: number): string {
  if (bytes < KIB) return `${bytes} o`;
  if (bytes < MIB) return `${Math.floor(bytes / KIB + 0.5)} Ko`;
  const tenths = Math.floor((bytes * 10) / MIB + 0.5);
  return `${Math.floor(tenths / 10)}.${tenths % 10} Mo`;
}

const shortDate = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric' });

/** "03/02/2026" for an ISO 8601 timestamp; empty for one that cannot be read. */
export function dateText(iso: string): string {
  const when = new Date(iso);
  return Number.isNaN(when.getTime()) ? '' : shortDate.format(when);
}
