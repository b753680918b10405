import { Fragment, useCallback, useMemo, useState } from 'react';
import { useOpenTarget } from '../../core/palette';
import { BUILDING_TARGET } from './search';
import { api } from '../../core/api';
import { EmptyView, ErrorView, PageFrame, roleRefusal, UndoToast, useRowWindow, useUndo } from '../../core/views';
import { buildingRemovals } from './removals';
import { counted, named } from '../../core/text';
import { addressLine, buildingBody, buildingPath, BUILDINGS_PATH, type Building, type BuildingFields } from './building';
import { BuildingDialog } from './BuildingDialog';
import { gridLines, useGridColumns } from './gridLines';
import { useBuildings } from './useBuildings';

/** Whether the building dialog is open, and on which building (null: a new one). */
type Editing = { open: false } | { open: true; building: Building | null };

function BuildingCard({ building, onEdit }: { building: Building; onEdit: () => void }) {
  return (
    <article className="syndic-card">
      <div className="syndic-card-head">
        <span className="syndic-card-name">{building.name}</span>
        <button type="button" className="syndic-card-edit" onClick={onEdit}>
          Modifier
        </button>
      </div>
      <p className="syndic-card-address">{addressLine(building)}</p>
      <p className="syndic-card-lots">{counted(building.lotsCount, 'lot')}</p>
    </article>
  );
}

/** A first guess of a line of cards' height, in CSS pixels, until the line is drawn and measured. */
const LINE_ESTIMATE = 100;

/**
 * The cards, a line of one to three at a time by the window's width; only the lines in
 * sight are drawn (names and addresses wrap, so each line is measured once drawn).
 */
function BuildingGrid({ buildings, onEdit }: { buildings: Building[]; onEdit: (building: Building) => void }) {
  const columns = useGridColumns();
  const lines = useMemo(() => gridLines(buildings, columns), [buildings, columns]);
  const keys = useMemo(() => lines.map((line) => `${columns}:${line.map((b) => b.id).join(',')}`), [lines, columns]);
  const { parts, below, box, row } = useRowWindow(lines.length, LINE_ESTIMATE, { keys });
  return (
    <div className="syndic-scroll" {...box}>
      {parts.map(({ index, gap }) => (
        <Fragment key={keys[index]}>
          {gap > 0 && <div style={{ height: gap }} />}
          <div className="syndic-grid" {...row(index)}>
            {(lines[index] ?? []).map((building) => (
              <BuildingCard key={building.id} building={building} onEdit={() => onEdit(building)} />
            ))}
          </div>
        </Fragment>
      ))}
      {below > 0 && <div style={{ height: below }} />}
    </div>
  );
}


/** The register of co-owned buildings, with the dialog that creates, edits and deletes one. */
export function BuildingsView() {
  const { buildings: loaded, error, reload } = useBuildings();
  const undo = useUndo(buildingRemovals);
  const buildings = useMemo(() => loaded && loaded.filter((b) => !undo.hidden.has(b.id)), [loaded, undo.hidden]);
  const [dialog, setDialog] = useState<Editing>({ open: false });
  // Refused to the user's role, the register is refused whole: a new building would be too.
  const refused = roleRefusal(error);
  // A building chosen in the palette opens in the dialog, as if its card had been pressed.
  useOpenTarget<Building>(BUILDING_TARGET, useCallback((building) => setDialog({ open: true, building }), []));

  const done = () => {
    setDialog({ open: false });
    reload();
  };
  const save = async (edited: Building | null, fields: BuildingFields) => {
    if (edited) await api.put(buildingPath(edited.id), buildingBody(fields));
    else await api.post(BUILDINGS_PATH, buildingBody(fields));
    done();
  };
  const remove = async (building: Building) => {
    setDialog({ open: false });
    undo.remove({
      key: building.id,
      done: `${named('Résidence', building.name)} supprimée`,
      refused: `${named('Résidence', building.name)} non supprimée`,
      payload: { id: building.id },
      after: reload,
    });
  };

  return (
    <PageFrame title="Résidences" subtitle="Immeubles gérés en copropriété.">
      <div className="syndic-body">
      <div className="syndic-toolbar">
        <button
          type="button"
          className="syndic-button syndic-button-accent"
          disabled={refused !== null}
          title={refused ?? undefined}
          onClick={() => setDialog({ open: true, building: null })}
        >
          Nouvelle résidence
        </button>
      </div>
      {error !== null && <ErrorView error={error} onRetry={reload} />}
      {error === null && buildings === null && <p className="syndic-loading">Chargement…</p>}
      {error === null && buildings?.length === 0 && <EmptyView text="Aucune résidence" hint="Créez-en une pour commencer." />}
      {buildings !== null && buildings.length > 0 && (
        <BuildingGrid buildings={buildings} onEdit={(building) => setDialog({ open: true, building })} />
      )}
      </div>
      {dialog.open && (
        <BuildingDialog
          building={dialog.building}
          onSave={(fields) => save(dialog.building, fields)}
          onDelete={remove}
          onCancel={() => setDialog({ open: false })}
        />
      )}
      <UndoToast undo={undo} />
    </PageFrame>
  );
}
