import { useSyncExternalStore } from 'react';

// "Notifications sur ce poste", one switch per user on this machine, on unless turned off.

const key = (userId: string) => `tavrin.notifications.${userId}`;
const listeners = new Set<() => void>();

export function notificationsEnabled(userId: string): boolean {
  try {
    return localStorage.getItem(key(userId)) !== 'off';
  } catch {
    return true;
  }
}

export function setNotificationsEnabled(userId: string, enabled: boolean): void {
  localStorage.setItem(key(userId), enabled ? 'on' : 'off');
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The switch of `userId`, redrawn on every change. */
export function useNotificationsEnabled(userId: string): boolean {
  return useSyncExternalStore(subscribe, () => notificationsEnabled(userId));
}
