import { openTarget, searchReplica, type PaletteSource } from '../../core/palette';
import { LEASE_SEARCH_SELECT, type Lease } from './queries';

/** What the palette opens the leases view with: the lease to show. */
export const LEASE_TARGET = 'rental.lease';

type Found = Pick<Lease, 'id' | 'tenant_name' | 'unit_ref'>;

/** Leases of the replica by tenant and unit; opening one shows it in the leases view. */
export const leaseSearch: PaletteSource = {
  kind: 'leases',
  label: 'Baux',
  icon: 'file-text',
  fromReplica: true,
  search: async (words, limit) =>
    (await searchReplica<Found>('leases', LEASE_SEARCH_SELECT, words, limit)).map((lease) => ({
      id: lease.id,
      title: lease.tenant_name ?? '—',
      detail: lease.unit_ref ?? '',
      open: () => openTarget('/rental/leases', LEASE_TARGET, lease.id),
    })),
};
