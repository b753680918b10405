import { dayChips, type CalendarEntry } from './entries';
import { WEEKDAYS } from './format';
import { dayKey, gridDays } from './month';

export interface MonthGridProps {
  month: Date;
  byDay: Map<string, CalendarEntry[]>;
  today: string;
  selected: string | null;
  onSelect: (key: string) => void;
}

const dotColour = (entry: CalendarEntry) => entry.color ?? 'var(--color-accent)';

/** Six weeks from the Monday on or before the first of the month, each day with its first entries. */
export function MonthGrid({ month, byDay, today, selected, onSelect }: MonthGridProps) {
  return (
    <div className="calendar-grid-column">
      <div className="calendar-weekdays">
        {WEEKDAYS.map((name) => (
          <div key={name} className="calendar-weekday">
            {name}
          </div>
        ))}
      </div>
      <div className="calendar-grid">
        {gridDays(month).map((day) => {
          const key = dayKey(day);
          const { shown, more } = dayChips(byDay.get(key) ?? []);
          const classes = ['calendar-cell'];
          if (day.getMonth() !== month.getMonth()) classes.push('calendar-cell-outside');
          if (key === selected) classes.push('calendar-cell-selected');
          return (
            <button key={key} type="button" className={classes.join(' ')} data-day={key} onClick={() => onSelect(key)}>
              <span className={key === today ? 'calendar-day-number calendar-today' : 'calendar-day-number'}>{day.getDate()}</span>
              {shown.map((entry) => (
                <span key={entry.id} className="calendar-chip">
                  <span className="calendar-dot" style={{ background: dotColour(entry) }} />
                  <span className="calendar-chip-title">{entry.title}</span>
                </span>
              ))}
              {more > 0 && <span className="calendar-more">+{more}</span>}
            </button>
          );
        })}
      </div>
    </div>
  );
}
