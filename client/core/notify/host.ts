import { invoke, listenToHostEvent } from '../bridge';

/** Ask the desktop to show a notification; `target` comes back when it is clicked. */
export function showNotification(title: string, body: string, target: string): Promise<void> {
  return invoke('plugin:notification|notify', { title, body, target });
}

export function windowHasFocus(): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_focused');
}

type Activation = { target?: unknown };

/** Hear the targets of clicked notifications. Resolve with the function that stops it. */
export async function listenForClicks(onClick: (target: string) => void): Promise<() => void> {
  const stop = await listenToHostEvent('notification://activated', (payload) => {
    const target = (payload as Activation | undefined)?.target;
    if (typeof target === 'string') onClick(target);
  });
  // Nothing is heard from here on, whatever the host answers.
  return () => void stop().catch(() => undefined);
}
