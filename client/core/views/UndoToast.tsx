import type { Undo } from './useUndo';
import './views.css';

/**
 * The notice of a removal: "… supprimé" with "Annuler" while it waits, then, if the
 * service refused it, the refusal until it is closed. Nothing is drawn otherwise.
 */
export function UndoToast({ undo }: { undo: Undo }) {
  const { notice } = undo;
  if (notice === null) return null;
  const waiting = notice.kind === 'waiting';
  return (
    <div className={waiting ? 'undo-toast' : 'undo-toast undo-toast-refused'} role={waiting ? 'status' : 'alert'}>
      <span className="undo-toast-text selectable">{notice.text}</span>
      {waiting ? (
        <button type="button" className="undo-toast-button" onClick={undo.cancel}>
          Annuler
        </button>
      ) : (
        <button type="button" className="undo-toast-button" title="Fermer" aria-label="Fermer" onClick={undo.dismiss}>
          ✕
        </button>
      )}
    </div>
  );
}
