import { useRef, useState } from 'react';
import type { FailedIntent } from '../queue';
import { cutServiceText } from '../text';
import { Icon } from '../views';

export interface FailedIntentsProps {
  intents: readonly FailedIntent[];
  /** Queue the intent again, as it was. */
  onRetry: (intent: FailedIntent) => void;
  /** Give the intent up for good. */
  onDrop: (intent: FailedIntent) => void;
}

/**
 * The status bar's count of intents the service refused, which opens their list: each
 * with the service's message, to send again or give up.
 */
export function FailedIntents({ intents, onRetry, onDrop }: FailedIntentsProps) {
  const [open, setOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);
  const latest = intents.at(-1);
  if (latest === undefined) return null;
  return (
    <>
      <button
        type="button"
        className="status-item status-failed"
        title={`Refusées par le service — ${cutServiceText(latest.message)}`}
        aria-expanded={open}
        aria-controls="failed-intents"
        ref={toggle}
        onClick={() => setOpen(!open)}
      >
        <Icon name="circle-x" size={12} />
        {intents.length} en échec
      </button>
      {open && (
        <section
          id="failed-intents"
          className="failed-intents"
          aria-label="Actions refusées par le service"
          onKeyDown={(event) => {
            if (event.key !== 'Escape') return;
            setOpen(false);
            // The list goes with the focus it held: back to the count that opened it.
            toggle.current?.focus();
          }}
        >
          <ul>
            {intents.map((intent) => (
              <li key={intent.id} className="failed-intent" data-intent={intent.id}>
                <span className="failed-intent-name">{intent.operation}</span>
                <span className="failed-intent-message selectable">
                  {intent.status} — {cutServiceText(intent.message)}
                </span>
                <span className="failed-intent-actions">
                  <button type="button" onClick={() => onRetry(intent)}>
                    Réessayer
                  </button>
                  <button type="button" className="failed-intent-drop" onClick={() => onDrop(intent)}>
                    Abandonner
                  </button>
                </span>
              </li>
            ))}
          </ul>
        </section>
      )}
    </>
  );
}
