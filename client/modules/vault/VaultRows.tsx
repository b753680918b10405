import { Icon } from '../../core/views';
import { categoryLine, type VaultEntry } from './vault';

interface VaultRowsProps {
  entries: VaultEntry[];
  selected: string | null;
  onSelect: (logicalName: string) => void;
}

/** One row per entry, in the service's order; a click selects it. */
export function VaultRows({ entries, selected, onSelect }: VaultRowsProps) {
  return entries.map((entry) => (
    <button
      type="button"
      key={entry.name}
      className={entry.logicalName === selected ? 'vault-row vault-row-selected' : 'vault-row'}
      aria-current={entry.logicalName === selected}
      onClick={() => onSelect(entry.logicalName)}
    >
      <span className="vault-row-icon">
        <Icon name="key-round" size={16} />
      </span>
      <span className="vault-row-names">
        <span className="vault-row-name">{entry.logicalName}</span>
        <span className="vault-row-category">{categoryLine(entry)}</span>
      </span>
    </button>
  ));
}
