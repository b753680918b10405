import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { refuseBrowserGestures } from './browserGestures';

beforeAll(() => refuseBrowserGestures());
beforeEach(() => {
  document.body.innerHTML = `
    <a id="link" href="#/feed"><span id="inside">Flux</span></a>
    <a id="external" href="https://example.com/" target="_blank">site</a>
    <button id="button">Actualiser</button>
    <div id="page"></div>
    <input id="field" /><div id="editor" contenteditable="true"></div>`;
});
afterEach(() => {
  document.body.innerHTML = '';
});

const element = (id: string) => document.getElementById(id)!;

function click(id: string, type: 'click' | 'auxclick', init: MouseEventInit): boolean {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, ...init });
  element(id).dispatchEvent(event);
  return event.defaultPrevented;
}

type DragType = 'dragenter' | 'dragover' | 'drop';

// jsdom has no DragEvent: a plain event with the transfer the page reads.
function drag(id: string, type: DragType, types: string[], effectAllowed = 'copy') {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const dataTransfer = { types, effectAllowed, dropEffect: 'none' };
  Object.defineProperty(event, 'dataTransfer', { value: dataTransfer });
  element(id).dispatchEvent(event);
  return { prevented: event.defaultPrevented, effect: dataTransfer.dropEffect };
}

describe('browser gestures', () => {
  it('opens no link in a new window: modified clicks and middle clicks on links do nothing, other clicks are left alone', () => {
    const cases: [string, 'click' | 'auxclick', MouseEventInit, boolean][] = [
      ['link', 'click', { ctrlKey: true }, true],
      ['inside', 'click', { ctrlKey: true }, true],
      ['external', 'click', { shiftKey: true }, true],
      ['link', 'click', { metaKey: true }, true],
      ['link', 'auxclick', { button: 1 }, true],
      ['link', 'click', {}, false],
      ['button', 'click', { ctrlKey: true }, false],
      ['button', 'auxclick', { button: 1 }, false],
    ];
    for (const [id, type, init, prevented] of cases) expect([id, type, init, click(id, type, init)]).toEqual([id, type, init, prevented]);
  });

  it('takes in and drops what is dropped outside fields, with an effect the source allows, and leaves fields and files alone', () => {
    const taken = (effect: string) => ({ prevented: true, effect });
    const left = { prevented: false, effect: 'none' };
    const cases: [string, DragType, string[], string, { prevented: boolean; effect: string }][] = [
      ['page', 'dragenter', ['text/uri-list'], 'copy', taken('copy')],
      ['page', 'dragover', ['text/uri-list'], 'copyMove', taken('copy')],
      ['inside', 'dragover', ['text/plain'], 'all', taken('copy')],
      ['page', 'dragover', ['text/uri-list'], 'linkMove', taken('link')],
      ['page', 'dragenter', ['text/uri-list'], 'move', taken('move')],
      ['page', 'drop', ['text/uri-list', 'text/plain'], 'copy', taken('none')],
      ['field', 'dragover', ['text/plain'], 'copy', left],
      ['editor', 'drop', ['text/plain'], 'copy', left],
      ['page', 'dragenter', ['Files'], 'copy', left],
      ['page', 'drop', ['Files'], 'copy', left],
    ];
    for (const [id, type, types, allowed, outcome] of cases)
      expect([id, type, allowed, drag(id, type, types, allowed)]).toEqual([id, type, allowed, outcome]);
  });
});
