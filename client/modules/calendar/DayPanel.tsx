import type { CalendarEntry } from './entries';
import { dayTitle, startTime } from './format';
import { dayOfKey } from './month';

export interface DayPanelProps {
  day: string;
  /** The day's entries, or null while the month loads. */
  entries: readonly CalendarEntry[] | null;
  onClose: () => void;
}

/** The entries of the selected day, with their start times. */
export function DayPanel({ day, entries, onClose }: DayPanelProps) {
  return (
    <aside className="calendar-panel">
      <div className="calendar-panel-head">
        <h2 className="calendar-panel-title">{dayTitle(dayOfKey(day))}</h2>
        <button type="button" className="calendar-panel-close" aria-label="Fermer" onClick={onClose}>
          ✕
        </button>
      </div>
      {entries === null ? (
        <p className="calendar-panel-empty">Chargement…</p>
      ) : entries.length === 0 ? (
        <p className="calendar-panel-empty">Aucun évènement.</p>
      ) : (
        <ul className="calendar-panel-list">
          {entries.map((entry) => (
            <li key={entry.id} className="calendar-panel-entry">
              <span className="calendar-dot" style={{ background: entry.color ?? 'var(--color-accent)' }} />
              <span className="calendar-panel-text">
                <span className="calendar-panel-entry-title">{entry.title}</span>
                <span className="calendar-panel-time">{startTime(entry.start)}</span>
              </span>
            </li>
          ))}
        </ul>
      )}
    </aside>
  );
}
