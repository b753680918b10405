import { failureText } from '../text';
import { roleRefusal } from './roleRefusal';
import './views.css';

export interface ErrorViewProps {
  /** Any thrown value; shown in French, never by its class name. */
  error: unknown;
  /** When given, a "Réessayer" button calls it (not for a refusal of the user's role). */
  onRetry?: () => void;
}

/** What a view shows when its data could not be loaded, or is refused to the user's role. */
export function ErrorView({ error, onRetry }: ErrorViewProps) {
  const refused = roleRefusal(error);
  if (refused !== null) {
    return (
      <div className="centred-view" role="alert">
        <p className="centred-view-text">{refused}</p>
      </div>
    );
  }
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
