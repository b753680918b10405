import { api } from '../api';
import { enqueue } from './enqueue';
import { registerIntent } from './intents';

/** What end-to-end scenarios drive in the page: the queue as a module would use it. */
export interface QueueAutomation {
  enqueue: typeof enqueue;
  registerIntent: typeof registerIntent;
  api: typeof api;
}

declare global {
  interface Window {
    __TAVRIN_AUTOMATION__?: QueueAutomation;
  }
}

/**
 * Offer the queue to a WebDriver session. Only a host built for automation lets a driver
 * control the view, and only then is `navigator.webdriver` true; in the shipped program
 * nothing is exposed.
 */
export function exposeQueueToAutomation(): void {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return;
  window.__TAVRIN_AUTOMATION__ = { enqueue, registerIntent, api };
}
