/** The tenant's settings as the service gives them. */
export interface TenantConfig {
  name: string;
  plan: string;
  email: string;
  /** '' when the tenant has none. */
  phone: string;
  timezone: string;
}

export interface Quota {
  used: number;
  max: number;
}

export interface TenantUsage {
  users: Quota;
  buildings: Quota;
  storageGb: Quota;
}

export const CONFIG_PATH = '/api/v1/tenant/config';
export const USAGE_PATH = '/api/v1/tenant/usage';

export const UNREADABLE = 'Réponse du service illisible';

type Fields = Record<string, unknown>;

const unreadable = () => new Error(UNREADABLE);

function fields(value: unknown): Fields {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw unreadable();
  return value as Fields;
}

function text(record: Fields, name: string): string {
  const value = record[name];
  if (typeof value !== 'string') throw unreadable();
  return value;
}

function figure(record: Fields, name: string): number {
  const value = record[name];
  // JSON.parse reads 1e400 as Infinity: not a figure either.
  if (typeof value !== 'number' || !Number.isFinite(value)) throw unreadable();
  return value;
}

function quota(record: Fields, name: string): Quota {
  const value = fields(record[name]);
  return { used: figure(value, 'used'), max: figure(value, 'max') };
}

/** The configuration endpoint's answer; a missing or null phone reads as none. Throw when it is unreadable. */
export function readConfig(answer: unknown): TenantConfig {
  const record = fields(answer);
  const phone = record.phone ?? '';
  if (typeof phone !== 'string') throw unreadable();
  return { name: text(record, 'name'), plan: text(record, 'plan'), email: text(record, 'email'), phone, timezone: text(record, 'timezone') };
}

/** The usage endpoint's answer. Throw when it is unreadable. */
export function readUsage(answer: unknown): TenantUsage {
  const record = fields(answer);
  return { users: quota(record, 'users'), buildings: quota(record, 'buildings'), storageGb: quota(record, 'storage_gb') };
}

/** Label and value of each row of the "Tenant" section, in order; no phone row when there is none. */
export function configRows(config: TenantConfig): [string, string][] {
  const rows: [string, string][] = [
    ['Nom', config.name],
    ['Offre', config.plan],
    ['Contact', config.email],
    ['Téléphone', config.phone],
    ['Fuseau', config.timezone],
  ];
  return rows.filter(([label, value]) => label !== 'Téléphone' || value !== '');
}

/** The quotas of the "Utilisation" section, in order. */
export const QUOTAS: readonly [keyof TenantUsage, string][] = [
  ['users', 'Utilisateurs'],
  ['buildings', 'Immeubles'],
  ['storageGb', 'Stockage (Go)'],
];

/** How full a quota is, 0 to 100; 0 when there is no maximum to measure against. */
export function quotaPercent({ used, max }: Quota): number {
  if (max <= 0) return 0;
  // Below 0 a width would be dropped and the bar drawn full.
  return Math.max(0, Math.min(100, (used / max) * 100));
}

/** The bar's colour: critical beyond 90 %. */
export const quotaTone = (percent: number): 'critical' | 'accent' => (percent > 90 ? 'critical' : 'accent');
