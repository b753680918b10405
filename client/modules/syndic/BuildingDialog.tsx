import { useId, useState, type ReactNode } from 'react';
import { Dialog, failureText } from '../../core/views';
import type { Building, BuildingFields } from './building';

interface BuildingDialogProps {
  /** The building edited, or null for a new one. */
  building: Building | null;
  /** Saves the fields; the dialog stays open with its values and the refusal when the promise fails. */
  onSave: (fields: BuildingFields) => Promise<void>;
  /** Deletes the edited building (the view closes the dialog and offers "Annuler"); a failure stays shown in the dialog. */
  onDelete: (building: Building) => Promise<void>;
  onCancel: () => void;
}

function Labelled({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="syndic-field">
      <label htmlFor={id}>{label}</label>
      {children(id)}
    </div>
  );
}

/** The form for a new building or one being edited; the country rides along unchanged. */
export function BuildingDialog({ building, onSave, onDelete, onCancel }: BuildingDialogProps) {
  const [name, setName] = useState(building?.name ?? '');
  const [address, setAddress] = useState(building?.address ?? '');
  const [postalCode, setPostalCode] = useState(building?.postalCode ?? '');
  const [city, setCity] = useState(building?.city ?? '');
  const [lotsCount, setLotsCount] = useState(building?.lotsCount ?? 0);
  // One call at a time: a second press while the first runs would create the building twice.
  const [busy, setBusy] = useState(false);

  const [refusal, setRefusal] = useState<string | null>(null);

  const run = (call: () => Promise<void>) => {
    setBusy(true);
    setRefusal(null);
    call().catch((error: unknown) => {
      setRefusal(failureText(error));
      setBusy(false);
    });
  };
  const save = () => run(() => onSave({ name, address, postalCode, city, country: building?.country ?? 'FR', lotsCount }));
  const title = building ? 'Modifier la résidence' : 'Nouvelle résidence';

  return (
    <Dialog className="syndic-dialog" label={title} onClose={onCancel}>
        <h2 className="syndic-dialog-title">{title}</h2>
        <Labelled label="Nom">
          {(id) => <input id={id} autoFocus value={name} onChange={(event) => setName(event.target.value)} />}
        </Labelled>
        <Labelled label="Adresse">
          {(id) => <input id={id} value={address} onChange={(event) => setAddress(event.target.value)} />}
        </Labelled>
        <div className="syndic-field-row">
          <Labelled label="Code postal">
            {(id) => <input id={id} value={postalCode} onChange={(event) => setPostalCode(event.target.value)} />}
          </Labelled>
          <Labelled label="Ville">{(id) => <input id={id} value={city} onChange={(event) => setCity(event.target.value)} />}</Labelled>
        </div>
        <Labelled label="Nombre de lots">
          {(id) => (
            <input id={id} type="number" value={String(lotsCount)} onChange={(event) => setLotsCount(Number(event.target.value))} />
          )}
        </Labelled>
        {refusal !== null && (
          <p className="action-refusal" role="alert">
            {refusal}
          </p>
        )}
        <div className="syndic-dialog-actions">
          {building && (
            <button type="button" className="syndic-delete" disabled={busy} onClick={() => run(() => onDelete(building))}>
              Supprimer
            </button>
          )}
          <span className="syndic-gap" />
          <button type="button" className="syndic-button" onClick={onCancel}>
            Annuler
          </button>
          <button type="button" className="syndic-button syndic-button-accent" data-dialog-submit disabled={name.trim() === '' || busy} onClick={save}>
            Enregistrer
          </button>
        </div>
    </Dialog>
  );
}
