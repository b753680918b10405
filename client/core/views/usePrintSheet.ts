import { useCallback, useEffect, useState } from 'react';

/**
 * Printing one sheet of a view: `print()` draws the sheet (see PrintSheet), then asks the
 * web view to print; the sheet goes once printing is over. While a sheet is drawn, the
 * printed page holds it alone.
 */
export function usePrintSheet(): { printing: boolean; print: () => void } {
  const [printing, setPrinting] = useState(false);
  useEffect(() => {
    if (!printing) return;
    const done = () => setPrinting(false);
    window.addEventListener('afterprint', done);
    // The sheet is on the page once this runs.
    window.print();
    return () => window.removeEventListener('afterprint', done);
  }, [printing]);
  return { printing, print: useCallback(() => setPrinting(true), []) };
}
