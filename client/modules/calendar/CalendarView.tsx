import { useMemo, useState } from 'react';
import { ErrorView, Icon } from '../../core/views';
import { DayPanel } from './DayPanel';
import { entriesByDay } from './entries';
import { monthTitle } from './format';
import { MonthGrid } from './MonthGrid';
import { addMonths, dayKey, firstOfMonth } from './month';
import { useMonthEntries } from './useMonthEntries';

/** The organisation's calendar entries in a month grid, the chosen day's beside it. */
export function CalendarView() {
  const [month, setMonth] = useState(() => firstOfMonth(new Date()));
  const [selected, setSelected] = useState<string | null>(null);
  // The day the grid's keyboard focus is on; kept across months, used while in the grid.
  const [focused, setFocused] = useState<string | null>(null);
  const { entries, error, retry } = useMonthEntries(month);
  const byDay = useMemo(() => entriesByDay(entries ?? []), [entries]);

  return (
    <div className="calendar-view">
      <header className="calendar-bar">
        <h1 className="calendar-month">{monthTitle(month)}</h1>
        <span className="calendar-gap" />
        <button type="button" className="calendar-square" aria-label="Mois précédent" onClick={() => setMonth(addMonths(month, -1))}>
          <Icon name="chevron-left" size={16} />
        </button>
        <button type="button" className="calendar-today-button" onClick={() => setMonth(firstOfMonth(new Date()))}>
          Aujourd’hui
        </button>
        <button type="button" className="calendar-square" aria-label="Mois suivant" onClick={() => setMonth(addMonths(month, 1))}>
          <Icon name="chevron-right" size={16} />
        </button>
      </header>
      {error !== null ? (
        <ErrorView error={error} onRetry={retry} />
      ) : (
        <div className="calendar-body">
          <MonthGrid
            month={month}
            byDay={byDay}
            today={dayKey(new Date())}
            selected={selected}
            onSelect={setSelected}
            focused={focused}
            onFocusMove={(moved) => {
              setFocused(dayKey(moved.day));
              if (moved.month.getTime() !== month.getTime()) setMonth(moved.month);
            }}
          />
          {selected !== null && <DayPanel day={selected} entries={entries === null ? null : (byDay.get(selected) ?? [])} onClose={() => setSelected(null)} />}
        </div>
      )}
    </div>
  );
}
