// What a browser does with a link or a drag that a desktop program does not: open the link
// in a new window or tab (a middle click, a click with Ctrl, Shift or Meta) or navigate to
// what was dropped. Files dropped on the window are not the page's: the host takes them
// before the page does (the WebKitGTK window, the WebView2 prelude).

const linkSelector = 'a[href], area[href]';
const fieldSelector = 'input, textarea, [contenteditable]:not([contenteditable="false"])';

function closest(target: EventTarget | null, selector: string): Element | null {
  return target instanceof Element ? target.closest(selector) : null;
}

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files');
}

function onClick(event: MouseEvent): void {
  const modified = event.ctrlKey || event.metaKey || event.shiftKey;
  if (modified && closest(event.target, linkSelector)) event.preventDefault();
}

function onAuxClick(event: MouseEvent): void {
  if (closest(event.target, linkSelector)) event.preventDefault();
}

// The effect a drop onto the page takes: one the source allows, so that the engine takes the
// page for the drop's target (WebKit's default for a drag from another program is "none").
function acceptedEffect(allowed: string): DataTransfer['dropEffect'] {
  if (allowed.startsWith('copy') || allowed === 'all' || allowed === 'uninitialized') return 'copy';
  if (allowed.startsWith('link')) return 'link';
  return allowed === 'move' ? 'move' : 'none';
}

// WebKit and Chromium follow a link dropped on a page that refuses the drop (the last
// dragenter or dragover not cancelled, or left with the effect "none"): the page takes every
// drop outside fields and then does nothing with it. Text dropped in a field stays the field's.
function onDrag(event: DragEvent): void {
  if (carriesFiles(event) || closest(event.target, fieldSelector)) return;
  event.preventDefault();
  if (event.type !== 'drop' && event.dataTransfer) event.dataTransfer.dropEffect = acceptedEffect(event.dataTransfer.effectAllowed);
}

/** Keep the browser's own link and drop gestures out of the page, for the page's life. */
export function refuseBrowserGestures(target: Window = window): void {
  target.addEventListener('click', onClick, true);
  target.addEventListener('auxclick', onAuxClick, true);
  target.addEventListener('dragenter', onDrag);
  target.addEventListener('dragover', onDrag);
  target.addEventListener('drop', onDrag);
}
