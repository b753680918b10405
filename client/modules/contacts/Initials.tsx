import { initials } from './contact';

/** The round badge of a contact's initials; `large` in the detail panel. */
export function Initials({ name, large = false }: { name: string; large?: boolean }) {
  return (
    <span className={large ? 'contacts-initials contacts-initials-large' : 'contacts-initials'} aria-hidden="true">
      {initials(name)}
    </span>
  );
}
