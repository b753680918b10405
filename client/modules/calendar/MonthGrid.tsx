import { useEffect, useRef, type KeyboardEvent } from 'react';
import { dayChips, type CalendarEntry } from './entries';
import { WEEKDAYS } from './format';
import { moveFocus, type GridFocus } from './gridKeys';
import { dayKey, dayOfKey, gridDays } from './month';

export interface MonthGridProps {
  month: Date;
  byDay: Map<string, CalendarEntry[]>;
  today: string;
  selected: string | null;
  onSelect: (key: string) => void;
  /** The day that has the grid's keyboard focus, or null for the default one. */
  focused: string | null;
  /** A key moved the focus, maybe to another month. */
  onFocusMove: (focus: GridFocus) => void;
}

const dotColour = (entry: CalendarEntry) => entry.color ?? 'var(--color-accent)';

/**
 * Six weeks from the Monday on or before the first of the month, each day with its first
 * entries. One cell at a time is in the tab order (the focused day, else the selected
 * one, else today, else the first of the month); the arrows, Home, End, PageUp and
 * PageDown move the focus from cell to cell.
 */
export function MonthGrid({ month, byDay, today, selected, onSelect, focused, onFocusMove }: MonthGridProps) {
  const days = gridDays(month);
  const keys = days.map(dayKey);
  const inMonth = (key: string | null) => key !== null && keys.includes(key) && dayOfKey(key).getMonth() === month.getMonth();
  const tabStop = [focused, selected, today].find((key) => key !== null && (key === focused ? keys.includes(key) : inMonth(key))) ?? dayKey(month);
  const grid = useRef<HTMLDivElement>(null);
  // Set by a key press: the cell to focus once it is drawn, maybe in another month. Kept
  // until that cell is there: a draw of the month being left may come first.
  const toFocus = useRef<string | null>(null);
  useEffect(() => {
    if (toFocus.current === null) return;
    const cell = grid.current?.querySelector<HTMLElement>(`[data-day="${toFocus.current}"]`);
    if (!cell) return;
    toFocus.current = null;
    cell.focus();
  });

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, key: string) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const moved = moveFocus({ month, day: dayOfKey(key) }, event.key);
    if (moved === null) return;
    event.preventDefault();
    toFocus.current = dayKey(moved.day);
    onFocusMove(moved);
  };

  return (
    <div className="calendar-grid-column">
      <div className="calendar-weekdays">
        {WEEKDAYS.map((name) => (
          <div key={name} className="calendar-weekday">
            {name}
          </div>
        ))}
      </div>
      <div className="calendar-grid" ref={grid}>
        {days.map((day, index) => {
          const key = keys[index] as string;
          const { shown, more } = dayChips(byDay.get(key) ?? []);
          const classes = ['calendar-cell'];
          if (day.getMonth() !== month.getMonth()) classes.push('calendar-cell-outside');
          if (key === selected) classes.push('calendar-cell-selected');
          return (
            <button
              key={key}
              type="button"
              className={classes.join(' ')}
              data-day={key}
              tabIndex={key === tabStop ? 0 : -1}
              aria-pressed={key === selected}
              onClick={() => onSelect(key)}
              onKeyDown={(event) => onKeyDown(event, key)}
            >
              <span className={key === today ? 'calendar-day-number calendar-today' : 'calendar-day-number'}>{day.getDate()}</span>
              {shown.map((entry) => (
                <span key={entry.id} className="calendar-chip">
                  <span className="calendar-dot" style={{ background: dotColour(entry) }} />
                  <span className="calendar-chip-title" title={entry.title}>
                    {entry.title}
                  </span>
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
