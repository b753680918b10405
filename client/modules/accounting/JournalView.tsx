import { Fragment, memo, useState } from 'react';
import { frenchDate, lotParts } from '../../core/text';
import { CutText, EmptyView, scrollRegion, ErrorView, PageFrame, PrintSheet, sameRowProps, usePrintSheet, useReloadable, useRowWindow, type RowProps } from '../../core/views';
import { formatAmount } from './amount';
import { readJournal, type Journal, type JournalEntry } from './answers';
import { monthChoices, monthKey } from './months';

/** Height of a row, in CSS pixels; `.accounting-journal td` makes rows this high. */
export const ENTRY_ROW_HEIGHT = 34;

/** One entry; drawn again only when it changed or moved. */
const EntryRow = memo(function EntryRow({ entry, row }: { entry: JournalEntry; row: RowProps }) {
  return (
    <tr {...row}>
      <td className="accounting-primary" title={entry.label}>
        {entry.label}
      </td>
      <td className="accounting-secondary">
        <CutText parts={lotParts(entry.reference)} />
      </td>
      <td className="accounting-secondary">{frenchDate(entry.paidAt)}</td>
      <td className="accounting-tertiary">{entry.method === '' ? '—' : entry.method}</td>
      <td className="accounting-amount accounting-primary">{formatAmount(entry.amount)}</td>
    </tr>
  );
}, (a, b) => a.entry === b.entry && sameRowProps(a.row, b.row));

/** The journal's columns, on screen and on paper. */
function JournalHead({ amountClass }: { amountClass: string }) {
  return (
    <thead>
      <tr>
        <th>Locataire</th>
        <th>Lot</th>
        <th>Encaissé le</th>
        <th>Moyen</th>
        <th className={amountClass}>Montant</th>
      </tr>
    </thead>
  );
}

/** The month's entries; only the rows in sight are drawn, so a month of thousands opens at once. */
function EntryTable({ entries }: { entries: JournalEntry[] }) {
  const { parts, below, box, list, row } = useRowWindow(entries.length, ENTRY_ROW_HEIGHT);
  return (
    <div className="accounting-scroll" {...box} {...scrollRegion('Encaissements du mois')}>
      <table className="accounting-table accounting-journal">
        <JournalHead amountClass="accounting-amount" />
        <tbody ref={list}>
          {parts.map(({ index, gap }) => {
            const entry = entries[index] as JournalEntry;
            return (
              <Fragment key={entry.id}>
                {gap > 0 && <tr className="accounting-gap" aria-hidden style={{ height: gap }} />}
                <EntryRow entry={entry} row={row(index)} />
              </Fragment>
            );
          })}
          {below > 0 && <tr className="accounting-gap" aria-hidden style={{ height: below }} />}
        </tbody>
      </table>
    </div>
  );
}

/** The whole month on paper: every entry, not only those in sight. */
function JournalSheet({ month, journal }: { month: string; journal: Journal }) {
  return (
    <PrintSheet>
      <h1>Journal des encaissements</h1>
      <p className="print-subtitle">
        {month} · Total encaissé : {formatAmount(journal.total)}
      </p>
      {journal.entries.length === 0 ? (
        <p>Aucun encaissement</p>
      ) : (
        <table>
          <JournalHead amountClass="print-amount" />
          <tbody>
            {journal.entries.map((entry) => (
              <tr key={entry.id}>
                <td>{entry.label}</td>
                <td className="print-nowrap">{entry.reference}</td>
                <td className="print-nowrap">{frenchDate(entry.paidAt)}</td>
                <td className="print-nowrap">{entry.method === '' ? '—' : entry.method}</td>
                <td className="print-amount">{formatAmount(entry.amount)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </PrintSheet>
  );
}

/** The rents collected in one of the last 12 months, the current one first. */
export function JournalView() {
  // The choices follow the date of each draw; the month chosen stays until the user changes it.
  const today = new Date();
  const choices = monthChoices(today);
  const [month, setMonth] = useState(() => monthKey(today));
  const { value, error, reload } = useReloadable(`/api/v1/modules/accounting/journal?month=${encodeURIComponent(month)}`, readJournal);
  const journal = error === null ? value : null;
  const { printing, failure, print } = usePrintSheet();

  return (
    <PageFrame title="Journal" subtitle="Loyers encaissés du mois.">
      <div className="accounting-body">
      <div className="accounting-toolbar">
        <select className="accounting-month" aria-label="Mois" value={month} onChange={(event) => setMonth(event.target.value)}>
          {choices.map((choice) => (
            <option key={choice} value={choice}>
              {choice}
            </option>
          ))}
        </select>
        {journal !== null && (
          <span className="accounting-total">
            Total encaissé : <span className="accounting-total-amount">{formatAmount(journal.total)}</span>
          </span>
        )}
        {journal !== null && (
          <button type="button" className="accounting-print" onClick={print}>
            Imprimer
          </button>
        )}
        {failure && <span className="accounting-print-error">{failure}</span>}
      </div>
      {error !== null && <ErrorView error={error} onRetry={reload} />}
      {error === null && journal === null && <p className="accounting-loading">Chargement…</p>}
      {journal !== null && journal.entries.length === 0 && (
        <EmptyView text="Aucun encaissement" hint="Rien encaissé sur ce mois." />
      )}
      {journal !== null && journal.entries.length > 0 && <EntryTable entries={journal.entries} />}
      </div>
      {printing && journal !== null && <JournalSheet month={month} journal={journal} />}
    </PageFrame>
  );
}
