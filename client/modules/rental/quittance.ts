import { api } from '../../core/api';
import { rentMonth, type Rent } from './queries';

/** A rent receipt as the service issues it. */
export interface Quittance {
  period: string;
  amount_eur: number;
  text: string;
}

function readQuittance(answer: unknown): Quittance {
  const q = answer as Partial<Quittance> | null;
  if (typeof q !== 'object' || q === null || typeof q.text !== 'string') {
    throw new Error('Réponse du service illisible : la quittance est absente');
  }
  return {
    period: typeof q.period === 'string' ? q.period : '',
    amount_eur: typeof q.amount_eur === 'number' && Number.isFinite(q.amount_eur) ? q.amount_eur : 0,
    text: q.text,
  };
}

/** Has the service issue the receipt of a received rent. */
export async function generateQuittance(rent: Pick<Rent, 'lease_id' | 'period'>): Promise<Quittance> {
  const path = `/api/v1/modules/rental/leases/${encodeURIComponent(rent.lease_id)}/quittance`;
  return readQuittance(await api.post(path, { month: rentMonth(rent) }));
}
