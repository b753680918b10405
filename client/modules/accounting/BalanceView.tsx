import { EmptyView, ErrorView, PageFrame, useReloadable } from '../../core/views';
import { formatAmount, outstandingTone } from './amount';
import { readBalance, type BalanceRow } from './answers';

function MonthRow({ row }: { row: BalanceRow }) {
  return (
    <tr>
      <td className="accounting-primary">{row.month}</td>
      <td className="accounting-amount accounting-secondary">{formatAmount(row.expected)}</td>
      <td className="accounting-amount accounting-secondary">{formatAmount(row.collected)}</td>
      <td className={`accounting-amount accounting-${outstandingTone(row.outstanding)}`}>{formatAmount(row.outstanding)}</td>
    </tr>
  );
}

function MonthTable({ months }: { months: BalanceRow[] }) {
  return (
    <table className="accounting-table">
      <thead>
        <tr>
          <th>Mois</th>
          <th className="accounting-amount">Attendu</th>
          <th className="accounting-amount">Encaissé</th>
          <th className="accounting-amount">Restant dû</th>
        </tr>
      </thead>
      <tbody>
        {months.map((row) => (
          <MonthRow key={row.month} row={row} />
        ))}
      </tbody>
    </table>
  );
}

/** Month by month, what was expected, what came in and what is still owed; loaded once per opening. */
export function BalanceView() {
  const { value, error, reload } = useReloadable('/api/v1/modules/accounting/balance', readBalance);
  const months = error === null ? value : null;
  return (
    <PageFrame title="Balance" subtitle="Attendu vs encaissé sur 12 mois.">
      {error !== null && <ErrorView error={error} onRetry={reload} />}
      {error === null && months === null && <p className="accounting-loading">Chargement…</p>}
      {/* A blank page would read as a view still loading or broken: say there is nothing. */}
      {months !== null && months.length === 0 && <EmptyView text="Aucun mois à afficher" hint="Rien d’attendu ni d’encaissé sur 12 mois." />}
      {months !== null && months.length > 0 && <MonthTable months={months} />}
    </PageFrame>
  );
}
