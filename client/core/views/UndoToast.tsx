import type { Undo } from './useUndo';
import './views.css';

/**
 * The notice of a removal: "… supprimé" with "Annuler" while it waits, then, if the
 * service refused it, the refusal until it is closed. The live region around them stays
 * in the page, empty between notices: a region drawn with its text already in it is not
 * read out.
 */
export function UndoToast({ undo }: { undo: Undo }) {
  const { notice } = undo;
  const waiting = notice?.kind === 'waiting';
  return (
    <div className="undo-toast-region" aria-live="polite">
      {notice !== null && (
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
      )}
    </div>
  );
}
