import type { ReactNode } from 'react';
import './views.css';

export interface PageFrameProps {
  title: string;
  subtitle?: string;
  /** When given, an "Actualiser" button at the right of the header calls it. */
  onRefresh?: () => void;
  /** Extra header controls, placed before the refresh button. */
  actions?: ReactNode;
  children?: ReactNode;
}

/** A module page: header row, optional subtitle, and content that scrolls on its own. */
export function PageFrame({ title, subtitle, onRefresh, actions, children }: PageFrameProps) {
  return (
    <section className="page-frame">
      <header className="page-frame-header">
        <h1 className="page-frame-title">{title}</h1>
        <div className="page-frame-actions">
          {actions}
          {onRefresh && (
            <button type="button" className="page-frame-refresh" title="Actualiser" onClick={onRefresh}>
              Actualiser
            </button>
          )}
        </div>
      </header>
      {subtitle !== undefined && <p className="page-frame-subtitle">{subtitle}</p>}
      <div className="page-frame-content">{children}</div>
    </section>
  );
}
