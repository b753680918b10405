/**
 * Puts the text that `text` resolves to on the system clipboard. The write starts at once,
 * while the click that asked for it is being handled: WebKit refuses a clipboard write made
 * after that, and the text may first have to come from the service. Resolve true once the
 * text is written; false, the clipboard left as it was, when the text is empty, `text`
 * fails or the clipboard refuses.
 */
export function copyWhenKnown(text: Promise<string>): Promise<boolean> {
  const blob = text.then((value) => {
    if (value === '') throw new Error('nothing to copy');
    return new Blob([value], { type: 'text/plain' });
  });
  // The write may fail before it reads the text; the text's own failure is then no news.
  blob.catch(() => undefined);
  try {
    return navigator.clipboard.write([new ClipboardItem({ 'text/plain': blob })]).then(
      () => true,
      () => false,
    );
  } catch {
    return Promise.resolve(false);
  }
}
