import { useCallback, useEffect, useState } from 'react';
import { insideHost, invoke } from '../bridge';
import { failureText } from '../text';

export interface PrintSheetState {
  /** The sheet is to be drawn: printing is under way. */
  printing: boolean;
  /** Why the last printing failed, in French; null when it did not. */
  failure: string | null;
  print: () => void;
}

/**
 * Printing one sheet of a view: `print()` draws the sheet (see PrintSheet), then has the
 * page printed (inside the host through its print dialog, elsewhere through the browser's);
 * the sheet goes once printing is over. While a sheet is drawn, the printed page holds it alone.
 */
export function usePrintSheet(): PrintSheetState {
  const [printing, setPrinting] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    if (!printing) return;
    // The sheet is on the page once this runs.
    if (insideHost()) {
      let current = true;
      invoke('plugin:webview|print').then(
        () => current && setPrinting(false),
        (error: unknown) => {
          if (!current) return;
          setFailure(`Impression impossible : ${failureText(error)}`);
          setPrinting(false);
        },
      );
      return () => {
        current = false;
      };
    }
    const done = () => setPrinting(false);
    window.addEventListener('afterprint', done);
    window.print();
    return () => window.removeEventListener('afterprint', done);
  }, [printing]);
  const print = useCallback(() => {
    setFailure(null);
    setPrinting(true);
  }, []);
  return { printing, failure, print };
}
