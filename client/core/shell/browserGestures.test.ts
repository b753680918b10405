import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { refuseBrowserGestures } from './browserGestures';

beforeAll(() => refuseBrowserGestures());
beforeEach(() => {
  document.body.innerHTML = `
    <a id="link" href="#/feed"><span id="inside">Flux</span></a>
    <a id="external" href="https://example.com/" target="_blank">site</a>
    <button id="button">Actualiser</button>
    <div id="zone"></div><div id="page"></div>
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

// jsdom has no DragEvent: a plain event with the transfer the page reads.
function drag(id: string, type: 'dragover' | 'drop', types: string[]) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const dataTransfer = { types, dropEffect: 'copy' };
  Object.defineProperty(event, 'dataTransfer', { value: dataTransfer });
  element(id).dispatchEvent(event);
  return { prevented: event.defaultPrevented, dropEffect: dataTransfer.dropEffect };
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

  it('refuses what is dropped outside fields, leaves fields, files and views that took the drop alone', () => {
    element('zone').addEventListener('dragover', (event) => event.preventDefault());
    expect(drag('page', 'dragover', ['text/uri-list'])).toEqual({ prevented: true, dropEffect: 'none' });
    expect(drag('page', 'drop', ['text/uri-list']).prevented).toBe(true);
    expect(drag('zone', 'dragover', ['text/plain'])).toEqual({ prevented: true, dropEffect: 'copy' });
    expect(drag('field', 'dragover', ['text/plain'])).toEqual({ prevented: false, dropEffect: 'copy' });
    expect(drag('editor', 'drop', ['text/plain']).prevented).toBe(false);
    expect(drag('page', 'dragover', ['Files'])).toEqual({ prevented: false, dropEffect: 'copy' });
  });

});
