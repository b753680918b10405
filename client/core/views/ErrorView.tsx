import { failureText } from '../text';
import './views.css';

export interface ErrorViewProps {
  /** Any thrown value; shown in its text form. */
  error: unknown;
  /** When given, a "Réessayer" button calls it. */
  onRetry?: () => void;
}

/** What a view shows when its data could not be loaded. */
export function ErrorView({ error, onRetry }: ErrorViewProps) {
  return (
    <div className="centred-view" role="alert">
      <p className="centred-view-text">Chargement impossible</p>
      <p className="centred-view-hint error-view-detail selectable">{failureText(error)}</p>
      {onRetry && (
        <button type="button" className="error-view-retry" onClick={onRetry}>
          Réessayer
        </button>
      )}
    </div>
  );
}
