import { useState } from 'react';
import { api } from '../../core/api';
import { EmptyView, ErrorView, Icon } from '../../core/views';
import { createBody, deletePath, SECRETS_PATH, searched, type NewEntry } from './vault';
import { VaultDetail } from './VaultDetail';
import { VaultDialog } from './VaultDialog';
import { VaultRows } from './VaultRows';
import { useVaultList } from './useVaultList';

/** The organisation's shared credentials: the list and its search on the left, the selected entry on the right. */
export function VaultView() {
  const { entries, error, reload } = useVaultList();
  const [search, setSearch] = useState('');
  // Held by name: an entry hidden by the search stays selected and comes back when it is shown again.
  const [selected, setSelected] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  const shown = searched(entries ?? [], search);
  const entry = shown.find((e) => e.logicalName === selected);

  const create = async (fields: NewEntry) => {
    await api.post(SECRETS_PATH, createBody(fields));
    setCreating(false);
    reload();
  };

  const remove = (name: string) => {
    api.del(deletePath(name)).then(
      () => {
        setSelected(null);
        reload();
      },
      // Not reported: the entry stays selected and listed.
      () => undefined,
    );
  };

  return (
    <div className="vault-view">
      <div className="vault-list-column">
        <div className="vault-bar">
          <label className="vault-search">
            <Icon name="search" size={14} />
            <input
              type="search"
              placeholder="Rechercher…"
              aria-label="Rechercher"
              spellCheck={false}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          <button type="button" className="vault-add" title="Nouvel identifiant" onClick={() => setCreating(true)}>
            <Icon name="plus" size={16} />
          </button>
        </div>
        <VaultRows entries={shown} selected={selected} onSelect={setSelected}>
          {error !== null && <ErrorView error={error} />}
          {error === null && entries === null && <p className="vault-loading">Chargement…</p>}
          {error === null && entries?.length === 0 && <EmptyView text="Coffre vide" hint="Ajoutez un identifiant." />}
        </VaultRows>
      </div>
      {entry ? (
        <VaultDetail key={entry.logicalName} entry={entry} onDelete={() => remove(entry.name)} />
      ) : (
        <div className="vault-placeholder">Sélectionnez un identifiant</div>
      )}
      {creating && <VaultDialog onSave={create} onCancel={() => setCreating(false)} />}
    </div>
  );
}
