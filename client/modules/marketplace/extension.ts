import { ApiError } from '../../core/api';
import { cutServiceText } from '../../core/text';

/** An optional module the service publishes, with its state for the tenant. */
export interface MarketplaceExtension {
  id: string;
  name: string;
  isOfficial: boolean;
  version: string;
  kind: string;
  description: string;
  /** Empty when the service gives none. */
  requestedScopes: string[];
  enabled: boolean;
  /** The signed-in user may switch it. */
  canManage: boolean;
}

export const CATALOGUE_PATH = '/api/v1/marketplace/extensions';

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

function flag(record: Fields, name: string): boolean {
  const value = record[name];
  if (typeof value !== 'boolean') throw unreadable();
  return value;
}

function scopes(record: Fields): string[] {
  const value = record.requested_scopes;
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || !value.every((scope) => typeof scope === 'string')) throw unreadable();
  return value as string[];
}

function extension(value: unknown): MarketplaceExtension {
  const record = fields(value);
  return {
    id: text(record, 'id'),
    name: text(record, 'name'),
    isOfficial: flag(record, 'is_official'),
    version: text(record, 'version'),
    kind: text(record, 'kind'),
    description: text(record, 'description'),
    requestedScopes: scopes(record),
    enabled: flag(record, 'enabled'),
    canManage: flag(record, 'can_manage'),
  };
}

/** The catalogue endpoint's extensions, in the order received. Throw an error saying the answer is unreadable when it is not one. */
export function readExtensions(answer: unknown): MarketplaceExtension[] {
  if (!Array.isArray(answer)) throw unreadable();
  return answer.map(extension);
}

/** Where an extension is switched on or off; the id is one path segment. */
export const activationPath = (id: string) => `${CATALOGUE_PATH}/${encodeURIComponent(id)}/activation`;

/** "v2.3.0 · intégration" */
/**
 * What a card says when its switch did not go through: the service's own message, or, when
 * the service could not be reached or said nothing, a French sentence; never the
 * transport's English text.
 */
export function switchRefusal(failure: unknown): string {
  if (failure instanceof ApiError) {
    const message = cutServiceText(failure.message.trim());
    return message === '' ? `Changement refusé par le service (statut ${failure.status})` : message;
  }
  return 'Le service n’a pas pu être joint : l’extension n’a pas changé';
}

export const versionLine = (extension: MarketplaceExtension) => `v${extension.version} · ${extension.kind}`;

/** "Accès : a, b", or null when the extension asks for nothing. */
export const scopesLine = (extension: MarketplaceExtension) =>
  extension.requestedScopes.length > 0 ? `Accès : ${extension.requestedScopes.join(', ')}` : null;
