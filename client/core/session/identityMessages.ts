import { readsFrench } from '../text';

// The identity server's messages are English; the user reads them by their id. Ids of its
// login flow's messages (`ui.messages`) and of its error envelopes (`error.id`).
const BY_ID: ReadonlyMap<number | string, string> = new Map<number | string, string>([
  [4000006, 'Identifiants incorrects : vérifiez l’adresse e-mail et le mot de passe'],
  [4000002, 'Un champ obligatoire n’est pas rempli'],
  [4000010, 'Ce compte n’est pas encore activé : confirmez d’abord votre adresse e-mail'],
  [4010001, 'Le formulaire de connexion a expiré : reconnectez-vous'],
  [4010002, 'Aucune méthode de connexion ne correspond à cette demande : réessayez'],
  ['self_service_flow_expired', 'Le formulaire de connexion a expiré : reconnectez-vous'],
  ['session_already_available', 'Une session est déjà ouverte : déconnectez-vous avant de vous reconnecter'],
  ['session_aal2_required', 'Ce compte demande un second facteur, que TAVRIN ne propose pas'],
]);

/** What the user reads for an identity-server message whose id is unknown and whose text is not French. */
export const IDENTITY_REFUSED = 'Le serveur d’identité a refusé la connexion';

// A message of the server, in French: by its id, else its own text when it is French.
function frenchMessage(id: unknown, text: unknown): string | null {
  const known = typeof id === 'number' || typeof id === 'string' ? BY_ID.get(id) : undefined;
  if (known !== undefined) return known;
  if (typeof text !== 'string' || text.trim() === '') return null;
  return readsFrench(text) ? text.trim() : IDENTITY_REFUSED;
}

const asRecord = (value: unknown): Record<string, unknown> | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;

/**
 * The refusal of a login in French: the flow's own messages (those attached to single
 * fields are not read) by their ids, or the id of an error envelope, each said once and
 * joined with ", "; the empty text when the answer says nothing the user can read.
 */
export function loginRefusalText(body: unknown): string {
  const answer = asRecord(body);
  const messages = asRecord(answer?.ui)?.messages;
  const texts = Array.isArray(messages) ? messages.map((message) => asRecord(message)).map((message) => frenchMessage(message?.id, message?.text)) : [];
  const envelope = asRecord(answer?.error);
  if (envelope !== null && typeof envelope.id === 'string') texts.push(BY_ID.get(envelope.id) ?? null);
  return [...new Set(texts.filter((text): text is string => text !== null))].join(', ');
}
