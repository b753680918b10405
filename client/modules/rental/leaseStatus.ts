import { isoInstant } from '../../core/text';

/** A lease ending within this time from now is about to expire: 60 days. */
export const EXPIRY_WINDOW_MS = 1440 * 3_600_000;

export type DisplayStatus = 'ACTIVE' | 'EXPIRING' | 'EXPIRED' | 'TERMINATED';

interface StatusLook {
  label: string;
  colour: string;
}

const looks: Record<DisplayStatus, StatusLook> = {
  ACTIVE: { label: 'En cours', colour: 'var(--color-positive)' },
  EXPIRING: { label: 'À échéance', colour: 'var(--color-warning)' },
  EXPIRED: { label: 'Échu', colour: 'var(--color-critical)' },
  TERMINATED: { label: 'Résilié', colour: 'var(--color-text-tertiary)' },
};

/**
 * The status a lease is shown with at `now`. The end date decides unless the lease was
 * terminated; without an end date the stored status stands, even one this client has no
 * label for. An end date that cannot be read leaves the lease running.
 */
export function displayStatus(
  lease: { status: string | null; end_date: string | null },
  now: number,
): DisplayStatus | string {
  const stored = lease.status ?? 'ACTIVE';
  if (stored === 'TERMINATED') return 'TERMINATED';
  if (lease.end_date === null || lease.end_date === '') return stored;
  const end = isoInstant(lease.end_date);
  if (Number.isNaN(end)) return 'ACTIVE';
  if (end < now) return 'EXPIRED';
  return end - now <= EXPIRY_WINDOW_MS ? 'EXPIRING' : 'ACTIVE';
}

/** Label and colour of a display status; a stored status without a label shows as it stands. */
export function statusLook(status: string): StatusLook {
  return Object.hasOwn(looks, status) ? looks[status as DisplayStatus] : { label: status, colour: 'var(--color-text-tertiary)' };
}

/** Whether the lease asks for attention: about to end or already ended. */
export const endsSoonOrEnded = (status: string): boolean => status === 'EXPIRING' || status === 'EXPIRED';
