import { sortedByName } from '../../core/text';

/** A co-owned building as the service gives it. */
export interface Building {
  id: string;
  name: string;
  address: string;
  postalCode: string;
  city: string;
  /** Never edited here: a new building is "FR", an edited one sends back what it came with. */
  country: string;
  lotsCount: number;
}

/** What the dialog edits; the id is never part of a body. */
export type BuildingFields = Omit<Building, 'id'>;

export const UNREADABLE = 'Réponse du service illisible';

export const BUILDINGS_PATH = '/api/v1/modules/syndic/buildings';

export const buildingPath = (id: string): string => `${BUILDINGS_PATH}/${encodeURIComponent(id)}`;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** An absent or null text field is empty; any other kind of value makes the answer unreadable. */
function text(entry: Record<string, unknown>, field: string): string {
  const value = entry[field];
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw new Error(UNREADABLE);
  return value;
}

function readBuilding(entry: unknown): Building {
  if (!isRecord(entry) || typeof entry.id !== 'string' || typeof entry.name !== 'string') throw new Error(UNREADABLE);
  const lots = entry.lots_count ?? 0;
  if (typeof lots !== 'number' || !Number.isFinite(lots)) throw new Error(UNREADABLE);
  return {
    id: entry.id,
    name: entry.name,
    address: text(entry, 'address'),
    postalCode: text(entry, 'postal_code'),
    city: text(entry, 'city'),
    country: text(entry, 'country'),
    lotsCount: lots,
  };
}

/** The list answer in natural French order of the names ("2" before "10"). Throw when it is not a list of buildings. */
export function readBuildings(answer: unknown): Building[] {
  if (!Array.isArray(answer)) throw new Error(UNREADABLE);
  return sortedByName(answer.map(readBuilding), (building) => building.name);
}

/** The six fields in the service's names, as the create and update calls take them. */
export const buildingBody = (b: BuildingFields) => ({
  name: b.name,
  address: b.address,
  city: b.city,
  postal_code: b.postalCode,
  country: b.country,
  lots_count: b.lotsCount,
});

const joined = (parts: string[], separator: string): string => parts.filter((part) => part !== '').join(separator);

/** "address, postal code city" with the empty parts left out; "—" when all are empty. */
export function addressLine(b: Pick<Building, 'address' | 'postalCode' | 'city'>): string {
  return joined([b.address, joined([b.postalCode, b.city], ' ')], ', ') || '—';
}
