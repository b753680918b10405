import { WAITING_KEY } from '../start/keys';
import { valueStore } from '../store/valueStore';

/** Unsent work a session left behind when it ended without the user's word. */
export interface WaitingWork {
  userId: string;
  email: string;
  /** Intents not taken by the service yet, kept in that user's replica. */
  count: number;
}

export { WAITING_KEY };
// A handful of users share a computer at most; a longer list is not ours.
const MAX_USERS = 16;

function read(): WaitingWork[] {
  let value: unknown;
  try {
    value = JSON.parse(localStorage.getItem(WAITING_KEY) ?? '[]');
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value
    .slice(0, MAX_USERS)
    .filter(
      (entry): entry is WaitingWork =>
        typeof entry === 'object' &&
        entry !== null &&
        typeof entry.userId === 'string' &&
        entry.userId !== '' &&
        typeof entry.email === 'string' &&
        Number.isSafeInteger(entry.count) &&
        entry.count > 0,
    )
    .map(({ userId, email, count }) => ({ userId, email, count }));
}

const waiting = valueStore<readonly WaitingWork[]>(read());

/** The users whose unsent work waits for them to sign in again, most recent first. */
export const currentWaitingWork = waiting.get;
/** Call `listener` after every change of the waiting work; return the unsubscribe function. */
export const subscribeWaitingWork = waiting.subscribe;

function keep(list: WaitingWork[]): void {
  const bounded = list.slice(0, MAX_USERS);
  if (bounded.length === 0) localStorage.removeItem(WAITING_KEY);
  else localStorage.setItem(WAITING_KEY, JSON.stringify(bounded));
  waiting.set(bounded);
}

/** Remember that `work.count` changes of `work.userId` wait in their replica (none: forget them). */
export function rememberWaitingWork(work: WaitingWork): void {
  const others = read().filter((entry) => entry.userId !== work.userId);
  keep(work.count > 0 ? [work, ...others] : others);
}

/** The user is signed in again: their work goes with their session now. */
export function forgetWaitingWork(userId: string): void {
  keep(read().filter((entry) => entry.userId !== userId));
}

/** "3 modifications attendent votre reconnexion", in the singular for one. */
export function waitingWorkText(count: number): string {
  return count === 1 ? '1 modification attend votre reconnexion' : `${count} modifications attendent votre reconnexion`;
}
