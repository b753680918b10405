import { named } from '../../core/text';
import { useMemo, useState } from 'react';
import { api } from '../../core/api';
import { EmptyView, ErrorView, Icon, roleRefusal, UndoToast, useUndo } from '../../core/views';
import { vaultRemovals } from './removals';
import { createBody, SECRETS_PATH, searched, type NewEntry, type VaultEntry } from './vault';
import { VaultDetail } from './VaultDetail';
import { VaultDialog } from './VaultDialog';
import { VaultRows } from './VaultRows';
import { useVaultList } from './useVaultList';


/** The organisation's shared credentials: the list and its search on the left, the selected entry on the right. */
export function VaultView() {
  const { entries: loaded, error, reload } = useVaultList();
  const undo = useUndo(vaultRemovals);
  const entries = useMemo(() => loaded && loaded.filter((e) => !undo.hidden.has(e.name)), [loaded, undo.hidden]);
  const [search, setSearch] = useState('');
  // Held by name: an entry hidden by the search stays selected and comes back when it is shown again.
  const [selected, setSelected] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  // Refused to the user's role, the vault is refused whole: adding an entry would meet the same answer.
  const refused = roleRefusal(error);
  const shown = searched(entries ?? [], search);
  const entry = shown.find((e) => e.logicalName === selected);

  const create = async (fields: NewEntry) => {
    await api.post(SECRETS_PATH, createBody(fields));
    setCreating(false);
    reload();
  };

  const remove = (entry: VaultEntry) => {
    setSelected(null);
    undo.remove({
      key: entry.name,
      done: `${named('Identifiant', entry.logicalName)} supprimé`,
      refused: `${named('Identifiant', entry.logicalName)} non supprimé`,
      payload: { name: entry.name },
      after: reload,
    });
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
              disabled={refused !== null}
              title={refused ?? undefined}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          <button
            type="button"
            className="vault-add"
            title={refused ?? 'Nouvel identifiant'}
            aria-label="Nouvel identifiant"
            disabled={refused !== null}
            onClick={() => setCreating(true)}
          >
            <Icon name="plus" size={16} />
          </button>
        </div>
        <VaultRows entries={shown} selected={selected} onSelect={setSelected}>
          {error !== null && <ErrorView error={error} onRetry={reload} />}
          {error === null && entries === null && <p className="vault-loading">Chargement…</p>}
          {error === null && entries?.length === 0 && <EmptyView text="Coffre vide" hint="Ajoutez un identifiant." />}
        </VaultRows>
      </div>
      {entry ? (
        <VaultDetail key={entry.logicalName} entry={entry} onDelete={() => remove(entry)} />
      ) : (
        <div className="vault-placeholder">Sélectionnez un identifiant</div>
      )}
      {creating && <VaultDialog onSave={create} onCancel={() => setCreating(false)} />}
      <UndoToast undo={undo} />
    </div>
  );
}
