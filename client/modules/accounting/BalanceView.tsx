import { EmptyView, ErrorView, PageFrame } from '../../core/views';
import { formatAmount, outstandingTone } from './amount';
import { readBalance, type BalanceRow } from './answers';
import { useAnswer } from './useAnswer';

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
  const balance = useAnswer('/api/v1/modules/accounting/balance', readBalance);
  return (
    <PageFrame title="Balance" subtitle="Attendu vs encaissé sur 12 mois.">
      {balance.state === 'error' && <ErrorView error={balance.error} onRetry={balance.retry} />}
      {balance.state === 'loading' && <p className="accounting-loading">Chargement…</p>}
      {/* A blank page would read as a view still loading or broken: say there is nothing. */}
      {balance.state === 'ready' && balance.value.length === 0 && (
        <EmptyView text="Aucun mois à afficher" hint="Rien d’attendu ni d’encaissé sur 12 mois." />
      )}
      {balance.state === 'ready' && balance.value.length > 0 && <MonthTable months={balance.value} />}
    </PageFrame>
  );
}
