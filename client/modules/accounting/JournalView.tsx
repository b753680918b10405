import { useState } from 'react';
import { EmptyView, ErrorView, PageFrame } from '../../core/views';
import { formatAmount } from './amount';
import { readJournal, type JournalEntry } from './answers';
import { monthChoices, monthKey } from './months';
import { useAnswer } from './useAnswer';

function EntryRow({ entry }: { entry: JournalEntry }) {
  return (
    <tr>
      <td className="accounting-primary">{entry.label}</td>
      <td className="accounting-secondary">{entry.reference}</td>
      <td className="accounting-secondary">{entry.paidAt}</td>
      <td className="accounting-tertiary">{entry.method === '' ? '—' : entry.method}</td>
      <td className="accounting-amount accounting-primary">{formatAmount(entry.amount)}</td>
    </tr>
  );
}

function EntryTable({ entries }: { entries: JournalEntry[] }) {
  return (
    <table className="accounting-table">
      <thead>
        <tr>
          <th>Locataire</th>
          <th>Lot</th>
          <th>Encaissé le</th>
          <th>Moyen</th>
          <th className="accounting-amount">Montant</th>
        </tr>
      </thead>
      <tbody>
        {entries.map((entry) => (
          <EntryRow key={entry.id} entry={entry} />
        ))}
      </tbody>
    </table>
  );
}

/** The rents collected in one of the last 12 months, the current one first. */
export function JournalView() {
  // The choices follow the date of each draw; the month chosen stays until the user changes it.
  const today = new Date();
  const choices = monthChoices(today);
  const [month, setMonth] = useState(() => monthKey(today));
  const journal = useAnswer(`/api/v1/modules/accounting/journal?month=${encodeURIComponent(month)}`, readJournal);

  return (
    <PageFrame title="Journal" subtitle="Loyers encaissés du mois.">
      <div className="accounting-toolbar">
        <select className="accounting-month" aria-label="Mois" value={month} onChange={(event) => setMonth(event.target.value)}>
          {choices.map((choice) => (
            <option key={choice} value={choice}>
              {choice}
            </option>
          ))}
        </select>
        {journal.state === 'ready' && (
          <span className="accounting-total">
            Total encaissé : <span className="accounting-total-amount">{formatAmount(journal.value.total)}</span>
          </span>
        )}
      </div>
      {journal.state === 'error' && <ErrorView error={journal.error} />}
      {journal.state === 'loading' && <p className="accounting-loading">Chargement…</p>}
      {journal.state === 'ready' && journal.value.entries.length === 0 && (
        <EmptyView text="Aucun encaissement" hint="Rien encaissé sur ce mois." />
      )}
      {journal.state === 'ready' && journal.value.entries.length > 0 && <EntryTable entries={journal.value.entries} />}
    </PageFrame>
  );
}
