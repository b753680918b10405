import { channel, invoke } from '../bridge';

/** Ask the desktop to show a notification; `target` comes back when it is clicked. */
export function showNotification(title: string, body: string, target: string): Promise<void> {
  return invoke('plugin:notification|notify', { title, body, target });
}

export function windowHasFocus(): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_focused');
}

type Activation = { payload?: { target?: unknown } };

/** Hear the targets of clicked notifications. Resolve with the function that stops it. */
export async function listenForClicks(onClick: (target: string) => void): Promise<() => void> {
  const events = channel((raw) => {
    const target = (raw as Activation).payload?.target;
    if (typeof target === 'string') onClick(target);
  });
  const eventId = await invoke<number>('plugin:event|listen', {
    event: 'notification://activated',
    target: { kind: 'Any' },
    handler: events,
  });
  return () => {
    events.close();
    void invoke('plugin:event|unlisten', { event: 'notification://activated', eventId }).catch(() => undefined);
  };
}
