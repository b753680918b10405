import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import './print.css';

/**
 * What a view prints, laid out for an A4 page: drawn beside the application (never shown
 * on screen), and alone on the printed page.
 */
export function PrintSheet({ children }: { children: ReactNode }) {
  return createPortal(
    <div className="print-sheet" lang="fr">
      {children}
    </div>,
    document.body,
  );
}
