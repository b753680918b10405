import { invoke } from './host';

// The host acts on the window the call comes from, so no window is named.

export function minimizeWindow(): Promise<void> {
  return invoke('plugin:window|minimize');
}

/** Maximise the window, or restore it when it is maximised. */
export function toggleMaximizeWindow(): Promise<void> {
  return invoke('plugin:window|toggle_maximize');
}

export function closeWindow(): Promise<void> {
  return invoke('plugin:window|close');
}
