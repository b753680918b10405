/** How a channel code is shown: its French label and the colour token that marks it. */
export interface CategoryLook {
  label: string;
  colour: string;
}

const CATEGORIES: Record<string, CategoryLook> = {
  EMAIL: { label: 'Email', colour: '--color-channel-email' },
  CALL: { label: 'Appel', colour: '--color-channel-call' },
  INCIDENT: { label: 'Incident', colour: '--color-channel-incident' },
  INVOICE: { label: 'Facture', colour: '--color-warning' },
  CONTRACT: { label: 'Contrat', colour: '--color-channel-sms' },
  QUOTE: { label: 'Devis', colour: '--color-channel-sms' },
  VISIT: { label: 'Visite', colour: '--color-channel-whatsapp' },
  AG: { label: 'AG', colour: '--color-accent' },
  DOCUMENT: { label: 'Document', colour: '--color-channel-portail' },
  INFO: { label: 'Info', colour: '--color-channel-portail' },
};

/** The channels the panel offers as filters, in the order it lists them. */
export const CHANNEL_CODES = ['EMAIL', 'CALL', 'INCIDENT', 'INVOICE', 'CONTRACT', 'QUOTE', 'VISIT', 'DOCUMENT'] as const;

/** Label and colour of a category; an unknown code shows itself, a missing one a dash. */
export function categoryLook(code: string | null | undefined): CategoryLook {
  if (!code) return { label: '—', colour: '--color-info' };
  const known = Object.hasOwn(CATEGORIES, code) ? CATEGORIES[code] : undefined;
  return known ?? { label: code, colour: '--color-info' };
}
