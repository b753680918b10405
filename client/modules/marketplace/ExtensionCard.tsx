import { scopesLine, versionLine, type MarketplaceExtension } from './extension';

export interface ExtensionCardProps {
  extension: MarketplaceExtension;
  /** This card's switch is the one in progress. */
  switching: boolean;
  /** Why this card's last switch did not go through, or null. */
  refusal: string | null;
  onToggle: () => void;
}

function SwitchButton({ extension, switching, onToggle }: ExtensionCardProps) {
  // While switching, the button keeps the look of the state it is leaving.
  const look = extension.enabled ? 'marketplace-switch-outline' : 'marketplace-switch-accent';
  const text = switching ? '…' : extension.enabled ? 'Désactiver' : 'Activer';
  return (
    <button
      type="button"
      className={`marketplace-switch ${look}`}
      disabled={!extension.canManage || switching}
      title={extension.canManage ? undefined : 'Réservé aux administrateurs'}
      onClick={onToggle}
    >
      {text}
    </button>
  );
}

/** One extension: name and badge, version and kind, description, access asked, state and switch. */
export function ExtensionCard(props: ExtensionCardProps) {
  const { extension } = props;
  const scopes = scopesLine(extension);
  return (
    <article className="marketplace-card">
      <div className="marketplace-card-head">
        <h2 className="marketplace-name">{extension.name}</h2>
        {extension.isOfficial && <span className="marketplace-badge">Officiel</span>}
      </div>
      <p className="marketplace-version">{versionLine(extension)}</p>
      <p className="marketplace-description">{extension.description}</p>
      {scopes !== null && <p className="marketplace-scopes">{scopes}</p>}
      <footer className="marketplace-card-foot">
        {extension.enabled ? (
          <span className="marketplace-state marketplace-state-on">● Activée</span>
        ) : (
          <span className="marketplace-state">○ Inactive</span>
        )}
        <SwitchButton {...props} />
      </footer>
      {props.refusal !== null && (
        <p className="marketplace-refusal" role="alert">
          {props.refusal}
        </p>
      )}
    </article>
  );
}
