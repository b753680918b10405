import { Fragment, type ReactNode } from 'react';
import { Icon, useRowWindow } from '../../core/views';
import { categoryLine, type VaultEntry } from './vault';

/** Height of one row in CSS pixels; `.vault-row` has this fixed height. */
export const VAULT_ROW_HEIGHT = 46;

interface VaultRowsProps {
  entries: VaultEntry[];
  selected: string | null;
  onSelect: (logicalName: string) => void;
  /** What the list says above its rows: loading, empty, or the last failure. */
  children?: ReactNode;
}

/**
 * The list column's scrolling box: one row per entry, in the service's order, under what
 * the list says; a click selects an entry. Only the rows in sight are drawn.
 */
export function VaultRows({ entries, selected, onSelect, children }: VaultRowsProps) {
  const { parts, below, box, list, row } = useRowWindow(entries.length, VAULT_ROW_HEIGHT);
  return (
    <div className="vault-list" {...box}>
      {children}
      <div className="vault-rows" ref={list}>
        {parts.map(({ index, gap }) => {
          const entry = entries[index] as VaultEntry;
          return (
            <Fragment key={entry.name}>
              {gap > 0 && <div className="vault-gap" style={{ height: gap }} />}
              <button
                type="button"
                className={entry.logicalName === selected ? 'vault-row vault-row-selected' : 'vault-row'}
                aria-current={entry.logicalName === selected}
                onClick={() => onSelect(entry.logicalName)}
                {...row(index)}
              >
                <span className="vault-row-icon">
                  <Icon name="key-round" size={16} />
                </span>
                <span className="vault-row-names">
                  <span className="vault-row-name">{entry.logicalName}</span>
                  <span className="vault-row-category">{categoryLine(entry)}</span>
                </span>
              </button>
            </Fragment>
          );
        })}
        {below > 0 && <div className="vault-gap" style={{ height: below }} />}
      </div>
    </div>
  );
}
