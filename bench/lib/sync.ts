import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';

/** Waits until the status bar has said "Connecté" for three seconds: the first sync is over. */
export async function syncSettled(session: Session, timeoutMs = 900000): Promise<void> {
  let since = Date.now();
  await waitFor(async () => {
    const word = await session.execute<string>(`return document.querySelector('.status-sync')?.textContent ?? '';`);
    if (word !== 'Connecté') since = Date.now();
    return Date.now() - since >= 3000;
  }, 'the first synchronisation to end', timeoutMs);
}
